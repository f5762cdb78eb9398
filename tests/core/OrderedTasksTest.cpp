/*
 * Work given to OrderedTasks runs on the threads of a TaskPool, while the matching callbacks get
 * the results one by one, in the order of submission, on the thread that submitted them. The tests
 * give the work uneven pauses, so that an order kept by mere luck would soon break. They also
 * check the limit on outstanding items, exceptions from work and from callbacks, dropping items
 * that are not finished, and that no thread is left over. The last test covers the size of the
 * pool.
 */
#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <OrderedTasks.h>
#include <TaskPool.h>

#include <ThreadCount.h>

namespace {

using namespace std::chrono_literals;

// A short, uneven pause, so that later items often finish before earlier ones.
void RandomPause(uint32 seed)
{
    // Seeded by the item, so the same item gets the same pause in every run, always below 400
    // microseconds.
    std::minstd_rand random(seed);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
}

TEST(OrderedTasks, ResultsComeBackInSubmissionOrderOnTheOwnersThread)
{
    TaskPool pool(8);
    // With 600 items and a window of 32, most callbacks run inside a later Submit(), and
    // FinishAll() takes only the rest.
    OrderedTasks<int> tasks(pool, 32);
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<int> taken;
    bool allOnOwner = true;
    for (int i = 0; i < 600; i++) {
        // Every seventh item is known already, as a failed listing would be.
        auto then = [&](int& value) {
            taken.push_back(value);
            allOnOwner = allOnOwner && std::this_thread::get_id() == owner;
        };
        // Items 3, 10, 17 and so on bring their result along and need no thread, yet they must
        // still wait for their turn.
        if (i % 7 == 3)
            tasks.SubmitResult(i, then);
        else
            tasks.Submit(
                [i] {
                    RandomPause(static_cast<uint32>(i));
                    return i;
                },
                then);
    }
    tasks.FinishAll();
    ASSERT_EQ(taken.size(), 600u);
    for (int i = 0; i < 600; i++)
        ASSERT_EQ(taken[static_cast<size_t>(i)], i);
    EXPECT_TRUE(allOnOwner);
    EXPECT_EQ(tasks.CountOutstanding(), 0u);
}

TEST(OrderedTasks, NoMoreThanTheLookAheadIsEverOutstanding)
{
    // Smaller than the pool's 8 threads, so it is the window and not the number of threads that
    // limits the work.
    constexpr size_t kLookAhead = 6;
    TaskPool pool(8);
    OrderedTasks<int> tasks(pool, kLookAhead);
    // Started and not yet taken by the ordered pass: what the pass holds.
    std::atomic<int> held { 0 };
    std::atomic<int> mostHeld { 0 };
    std::atomic<int> running { 0 };
    std::atomic<int> mostRunning { 0 };
    size_t mostOutstanding = 0;
    for (int i = 0; i < 400; i++) {
        tasks.Submit(
            [&, i] {
                // `held` falls only when the callback takes the result, `running` as soon as the
                // work's body ends, so a finished result that waits for its turn still counts as
                // held.
                const int nowHeld = ++held;
                const int nowRunning = ++running;
                int seen = mostHeld.load();
                // Raises the maximum without a lock. A failed exchange reloads `seen`: with
                // nowHeld 4 and seen 3, if another thread stores 5 first, seen becomes 5 and the
                // loop ends without lowering the maximum.
                while (nowHeld > seen && !mostHeld.compare_exchange_weak(seen, nowHeld)) {
                }
                seen = mostRunning.load();
                while (nowRunning > seen && !mostRunning.compare_exchange_weak(seen, nowRunning)) {
                }
                RandomPause(static_cast<uint32>(i) * 31u);
                --running;
                return i;
            },
            [&](int&) { --held; });
        mostOutstanding = std::max(mostOutstanding, tasks.CountOutstanding());
    }
    tasks.FinishAll();
    // Must be reached exactly: a smaller number would mean that Submit() waits before the window
    // is full.
    EXPECT_EQ(mostOutstanding, kLookAhead);
    EXPECT_LE(mostHeld.load(), static_cast<int>(kLookAhead));
    // The window is used: the work did run side by side.
    EXPECT_GT(mostRunning.load(), 1);
    EXPECT_EQ(held.load(), 0);
}

TEST(OrderedTasks, AFailingWorkIsReportedAtItsTurnAndThePassCanGoOn)
{
    TaskPool pool(4);
    OrderedTasks<std::string> tasks(pool, 4);
    std::vector<std::string> taken;
    std::vector<std::string> failures;
    std::vector<size_t> takenBeforeFailure;
    // Submit() finishes the oldest item once the window is full, so either call can report.
    auto reported = [&](const std::function<bool()>& step) {
        // Passes on what the step returns, but an exception counts as true, so that the loop over
        // Finish() below goes on after a failure and stops only when Finish() itself returns
        // false.
        try {
            return step();
        } catch (const std::runtime_error& failure) {
            failures.push_back(failure.what());
            takenBeforeFailure.push_back(taken.size());
            return true;
        }
    };
    for (int i = 0; i < 12; i++) {
        reported([&] {
            tasks.Submit(
                [i]() -> std::string {
                    RandomPause(static_cast<uint32>(100 - i));
                    if (i == 3 || i == 10)
                        throw std::runtime_error("work " + std::to_string(i) + " failed");
                    return std::to_string(i);
                },
                [&](std::string& value) { taken.push_back(value); });
            return true;
        });
    }
    // A failed item must be gone once it is reported, or this loop would meet it again and again.
    while (reported([&] { return tasks.Finish(); })) {
    }
    EXPECT_EQ(failures, (std::vector<std::string> { "work 3 failed", "work 10 failed" }));
    // Work 3 is reported after 0, 1 and 2 were taken, which makes 3; work 10 after 0 to 9 without
    // 3, which makes 9.
    EXPECT_EQ(takenBeforeFailure, (std::vector<size_t> { 3, 9 }));
    // Only 3 and 10 are absent, so an item whose own Submit() reported an older failure was still
    // queued.
    EXPECT_EQ(
        taken, (std::vector<std::string> { "0", "1", "2", "4", "5", "6", "7", "8", "9", "11" }));
}

TEST(OrderedTasks, DroppingUnfinishedItemsWaitsForRunningWorkAndStartsNoMore)
{
    // A single thread, so that the first work blocks it and the nine later ones have to stay in
    // the queue.
    TaskPool pool(1);
    std::atomic<bool> firstStarted { false };
    std::atomic<bool> release { false };
    std::atomic<bool> firstDone { false };
    std::atomic<int> laterRan { 0 };
    int thens = 0;
    std::thread releaser;
    {
        OrderedTasks<int> tasks(pool, 16);
        tasks.Submit(
            [&] {
                firstStarted = true;
                while (!release)
                    std::this_thread::sleep_for(1ms);
                // Gives the owner time to start dropping the items before the only thread is free
                // again. It also makes a destructor that does not wait show up, as firstDone would
                // still be false below.
                std::this_thread::sleep_for(20ms);
                firstDone = true;
                return 0;
            },
            [&](int&) { thens++; });
        for (int i = 1; i < 10; i++)
            tasks.Submit(
                [&, i] {
                    ++laterRan;
                    return i;
                },
                [&](int&) { thens++; });
        // The first work is running when the items are dropped.
        while (!firstStarted)
            std::this_thread::sleep_for(1ms);
        // Released from another thread because the owner is about to block in the destructor of
        // `tasks` until the first work ends.
        releaser = std::thread([&] { release = true; });
    }
    // Checked before pool.Join(), which would wait for the work too and so hide a destructor that
    // did not.
    EXPECT_TRUE(firstDone);
    pool.Join();
    releaser.join();
    EXPECT_EQ(laterRan.load(), 0);
    EXPECT_EQ(thens, 0);
}

TEST(OrderedTasks, AConversionLeavesNoThreadBehindEvenWhenItsPassThrows)
{
    // Taken before any pool exists; the counts below are relative to it.
    const int baseline = thread_baseline();
    {
        TaskPool pool(8);
        EXPECT_EQ(pool.CountThreads(), 8);
        EXPECT_EQ(settled_thread_count(baseline + 8), baseline + 8);
        OrderedTasks<int> tasks(pool, 16);
        for (int i = 0; i < 100; i++)
            tasks.Submit([i] { return i; }, [](int&) {});
        tasks.FinishAll();
    }
    EXPECT_EQ(settled_thread_count(baseline), baseline);

    // The ordered pass ends by an exception (an alert's "Quit", a killed
    // thread) with work queued and running.
    auto unwound = [] {
        // Declared before `tasks` and so destroyed after it: the items are dropped while their
        // pool still exists, also when an exception unwinds both.
        TaskPool pool(8);
        OrderedTasks<int> tasks(pool, 64);
        for (int i = 0; i < 64; i++)
            tasks.Submit(
                [i] {
                    RandomPause(static_cast<uint32>(i));
                    return i;
                },
                [](int& value) {
                    // The window takes all 64 items, so when the sixth result throws, items 6 to
                    // 63 have not been taken yet.
                    if (value == 5)
                        throw std::runtime_error("pass ended");
                });
        tasks.FinishAll();
    };
    EXPECT_THROW(unwound(), std::runtime_error);
    EXPECT_EQ(settled_thread_count(baseline), baseline);

    TaskPool joined(2);
    joined.Join();
    // After Join() no thread is left to run anything, so Run() must throw instead of queueing work
    // that would never start.
    EXPECT_THROW(joined.Run([] {}), std::logic_error);
}

TEST(TaskPool, SizeFollowsTheCoresTheProcessMayUse)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int32 count = TaskPool::DefaultThreadCount();
    EXPECT_EQ(count, std::min(CPU_COUNT(&allowed), TaskPool::kMaxThreads));

    // Looks for a core the process may really use, since core 0 may be outside the mask and
    // pinning to it would then fail.
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int32 pinned = TaskPool::DefaultThreadCount();
    // Put back before the result is checked, so that the rest of the process does not stay on one
    // core.
    ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(pinned, 1);

    // The requested size is clamped: 0 becomes 1, as a pool without threads would never finish its
    // work, and 64 is cut to kMaxThreads.
    EXPECT_EQ(TaskPool(0).CountThreads(), 1);
    EXPECT_EQ(TaskPool(64).CountThreads(), TaskPool::kMaxThreads);
}

}  // namespace
