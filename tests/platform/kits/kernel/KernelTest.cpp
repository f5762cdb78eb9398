// Threads: spawned suspended, cooperative suspension that never stops a thread
// inside a looper lock, and kill_thread that ends and joins.
#include <gtest/gtest.h>

#include <Looper.h>
#include <OS.h>

#include <atomic>

#include "ThreadCount.h"

namespace {

// What a busy indicator's thread does: one locked step, then a short sleep.
struct Spinner {
    BLooper* looper = nullptr;
    std::atomic<int> frames { 0 };
    // Starts true and is only ever cleared, so a single step without the lock still shows at the
    // end.
    std::atomic<bool> heldLockWhileCounting { true };
    bigtime_t pause = 1000;

    static int32 Body(void* data)
    {
        auto* self = static_cast<Spinner*>(data);
        for (;;) {
            // A failed Lock() ends the thread with B_ERROR. Otherwise the loop runs until the
            // thread is killed.
            if (!self->looper->Lock())
                return B_ERROR;
            if (!self->looper->IsLocked())
                self->heldLockWhileCounting = false;
            // Counted under the lock, so the number stands still while another thread holds it. It
            // is atomic because the tests read it without locking.
            ++self->frames;
            self->looper->Unlock();
            // Sleeps after unlocking, which leaves others a chance to take the lock.
            snooze(self->pause);
        }
    }
};

// True if the count stays put for a while.
bool stays_still(const std::atomic<int>& counter, bigtime_t span = 30000)
{
    int before = counter.load();
    snooze(span);
    return counter.load() == before;
}

// The counterpart of stays_still(): returns at the first change and gives up after about a second,
// 1000 naps of 1 ms.
bool moves_on(const std::atomic<int>& counter)
{
    int before = counter.load();
    for (int i = 0; i < 1000; ++i) {
        if (counter.load() != before)
            return true;
        snooze(1000);
    }
    return false;
}

// A test that needs a looper stores it in the member and leaves it to TearDown(). It must end its
// own threads first, since they use that looper and a Spinner on the test's stack.
class Threads : public ::testing::Test {
protected:
    // Taken before the test makes any thread, so whatever is above this number at the end belongs
    // to the test.
    void SetUp() override { baseline = thread_baseline(); }
    void TearDown() override
    {
        if (looper != nullptr) {
            // Quit() wants the lock held and deletes the looper, so there is no Unlock().
            looper->Lock();
            looper->Quit();
        }
        EXPECT_EQ(settled_thread_count(baseline), baseline) << "a thread was left behind";
    }
    int baseline = 0;
    BLooper* looper = nullptr;
};

TEST_F(Threads, ASpawnedThreadRunsOnlyOnceResumedAndNamesItself)
{
    looper = new BLooper("spinner target");
    Spinner spinner;
    spinner.looper = looper;
    thread_id thread = spawn_thread(Spinner::Body, "spinner", B_DISPLAY_PRIORITY, &spinner);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(find_thread("spinner"), thread);
    // Nobody has resumed the thread yet, so the count must stay at 0.
    EXPECT_TRUE(stays_still(spinner.frames));
    EXPECT_EQ(resume_thread(thread), B_OK);
    EXPECT_TRUE(moves_on(spinner.frames));
    EXPECT_EQ(kill_thread(thread), B_OK);
    // kill_thread() has already joined the thread, so its id no longer names anything.
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
    EXPECT_TRUE(spinner.heldLockWhileCounting);
}

TEST_F(Threads, ASuspendedThreadNeverHoldsTheLockWhetherOrNotTheSuspenderHeldIt)
{
    looper = new BLooper("window");
    Spinner spinner;
    spinner.looper = looper;
    spinner.pause = 200;  // lots of lock traffic
    thread_id thread = spawn_thread(Spinner::Body, "spinner", B_DISPLAY_PRIORITY, &spinner);
    resume_thread(thread);
    for (int round = 0; round < 40; ++round) {
        // Even rounds suspend without the lock and odd rounds while holding it, 20 of each.
        bool suspendUnderLock = round % 2 == 1;
        if (suspendUnderLock) {
            ASSERT_TRUE(looper->Lock());
        }
        ASSERT_EQ(suspend_thread(thread), B_OK);
        if (suspendUnderLock) {
            // The spinner may be waiting for this lock: it must not take it now.
            looper->Unlock();
            // The lock is free again here. A spinner that still ran would have time for dozens of
            // steps in 20 ms, with its pause of 200 microseconds.
            EXPECT_TRUE(stays_still(spinner.frames, 20000)) << "round " << round;
        } else {
            snooze(5000);  // a frame in hand may still finish
            EXPECT_TRUE(stays_still(spinner.frames, 20000)) << "round " << round;
        }
        EXPECT_NE(looper->LockingThread(), thread);
        // Uses a timeout so that a spinner stopped inside the lock fails the test after 100 ms
        // instead of hanging it.
        ASSERT_EQ(looper->LockWithTimeout(100000), B_OK)
            << "stopped inside the lock, round " << round;
        looper->Unlock();
        ASSERT_EQ(resume_thread(thread), B_OK);
        EXPECT_TRUE(moves_on(spinner.frames)) << "round " << round;
    }
    EXPECT_EQ(kill_thread(thread), B_OK);
    EXPECT_TRUE(spinner.heldLockWhileCounting);
}

TEST_F(Threads, KillEndsAThreadWaitingForALockTheKillerHoldsOrSuspendedOrNeverStarted)
{
    looper = new BLooper("window");
    Spinner waiting, suspended, unstarted;
    waiting.looper = suspended.looper = unstarted.looper = looper;
    thread_id waitingThread = spawn_thread(Spinner::Body, "waiting", B_DISPLAY_PRIORITY, &waiting);
    thread_id suspendedThread
        = spawn_thread(Spinner::Body, "suspended", B_DISPLAY_PRIORITY, &suspended);
    thread_id unstartedThread
        = spawn_thread(Spinner::Body, "unstarted", B_DISPLAY_PRIORITY, &unstarted);
    // This one is seen running before it is suspended, so it stops in the middle of its loop,
    // unlike the third, which is never resumed at all.
    resume_thread(suspendedThread);
    ASSERT_TRUE(moves_on(suspended.frames));
    suspend_thread(suspendedThread);

    // As a view's destructor does, under its window's lock.
    ASSERT_TRUE(looper->Lock());
    // Resumed only once the lock is ours, so it blocks in its very first Lock() and its count must
    // still be 0 at the end.
    resume_thread(waitingThread);
    snooze(10000);  // it is now blocked on our lock
    bigtime_t start = system_time();
    // We keep the lock during the call, and kill_thread() joins. If the thread had to get the lock
    // before it could end, both sides would wait forever.
    EXPECT_EQ(kill_thread(waitingThread), B_OK);
    EXPECT_EQ(kill_thread(suspendedThread), B_OK);
    EXPECT_EQ(kill_thread(unstartedThread), B_OK);
    EXPECT_LT(system_time() - start, 1000000);
    looper->Unlock();
    EXPECT_EQ(waiting.frames, 0);
    EXPECT_EQ(unstarted.frames, 0);
    // find_thread() returns an id, so its error comes back negated, while resume_thread() returns
    // the plain status.
    EXPECT_EQ(find_thread("waiting"), -B_NAME_NOT_FOUND);
}

TEST_F(Threads, WaitForThreadHandsBackTheExitValue)
{
    thread_id thread
        = spawn_thread([](void*) -> int32 { return 42; }, "answer", B_NORMAL_PRIORITY, nullptr);
    resume_thread(thread);
    status_t value = 0;
    EXPECT_EQ(wait_for_thread(thread, &value), B_OK);
    EXPECT_EQ(value, 42);
    // The first wait used the thread up, so a second one finds no such id.
    EXPECT_EQ(wait_for_thread(thread, &value), B_BAD_THREAD_ID);
}

}  // namespace
