// Loopers: order of handling, posting from many threads, the nesting lock.
#include <gtest/gtest.h>

#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MessageRecorder.h"

namespace {

// Records every message it handles, with the thread that handled it.
class RecordingLooper : public BLooper {
public:
    RecordingLooper() : BLooper("recorder") { }

    // IsLocked is asked here, on the handling thread, so it tells whether that thread holds the
    // lock during handling.
    void MessageReceived(BMessage* message) override { fRecorder.Record(message, IsLocked()); }

    std::vector<gftest::MessageRecorder::Seen> WaitFor(size_t count)
    {
        return fRecorder.WaitFor(count);
    }

private:
    gftest::MessageRecorder fRecorder;
};

BMessage numbered(uint32 what, int32 n)
{
    BMessage message(what);
    message.AddInt32("n", n);
    return message;
}

// Three messages are posted before Run and three after, numbered 0 to 5 throughout, so one loop
// can check the order across the start.
TEST(Looper, HandlesMessagesInPostingOrderOnItsOwnThreadUnderItsLock)
{
    auto* looper = new RecordingLooper;
    // Posted before Run: they wait and come first.
    for (int32 i = 0; i < 3; ++i) {
        BMessage message = numbered('pre ', i);
        ASSERT_EQ(looper->PostMessage(&message), B_OK);
    }
    EXPECT_EQ(looper->MessageQueue()->CountMessages(), 3);
    thread_id thread = looper->Run();
    ASSERT_GT(thread, 0);
    for (int32 i = 3; i < 6; ++i) {
        BMessage message = numbered('post', i);
        looper->PostMessage(&message);
    }
    auto seen = looper->WaitFor(6);
    ASSERT_EQ(seen.size(), 6u);
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].n, i);
        EXPECT_EQ(seen[i].thread, thread);
        EXPECT_TRUE(seen[i].locked);
    }
    // Quit needs the lock and disposes of the looper, so the pointer must not be used or deleted
    // afterwards.
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST(Looper, KeepsEachPostersOrderWhenManyThreadsPost)
{
    auto* looper = new RecordingLooper;
    looper->Run();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([looper, t] {
            for (int i = 0; i < kEach; ++i) {
                // The poster's number goes into the last character of the code: 'thr0' + 2 is
                // 'thr2'. Subtracting 'thr0' below gives it back.
                BMessage message = numbered('thr0' + t, i);
                looper->PostMessage(&message);
            }
        });
    }
    for (auto& poster : posters)
        poster.join();
    auto seen = looper->WaitFor(kThreads * kEach);
    ASSERT_EQ(seen.size(), size_t(kThreads * kEach));
    // Holds the next number expected from each poster. Messages of different posters may mix
    // freely; only the order within one poster is checked.
    std::vector<int32> next(kThreads, 0);
    for (const auto& s : seen) {
        int t = static_cast<int>(s.what - 'thr0');
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(s.n, next[t]++) << "poster " << t;
    }
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

// The looper is never run, so the message stays in the queue where it can be inspected.
TEST(Looper, PostingCopiesTheMessage)
{
    auto* looper = new RecordingLooper;
    BMessage message = numbered('copy', 7);
    looper->PostMessage(&message);
    message.what = 'chgd';
    BMessage* queued = looper->MessageQueue()->FindMessage(0);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->what, uint32('copy'));
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

// Takes the lock twice here, then shows that another thread gets it only after the second Unlock.
TEST(Looper, LockNestsInTheOwningThreadAndExcludesOthers)
{
    auto* looper = new RecordingLooper;
    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

    std::atomic<bool> otherGotIt { false };
    std::thread other([&] {
        // Times are in microseconds: this gives up after 20 ms, well within the 50 ms for which
        // the first thread keeps both locks.
        EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
        EXPECT_FALSE(looper->IsLocked());
        looper->Lock();
        otherGotIt = true;
        looper->Unlock();
    });
    snooze(50000);
    looper->Unlock();
    // Gives the other thread, by now waiting in Lock, time to get in if one Unlock were enough.
    snooze(50000);
    EXPECT_FALSE(otherGotIt) << "one Unlock of two released the lock";
    looper->Unlock();
    other.join();
    EXPECT_TRUE(otherGotIt);
    // With no owner left, the locking thread reads -1.
    EXPECT_EQ(looper->LockingThread(), -1);
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

}  // namespace
