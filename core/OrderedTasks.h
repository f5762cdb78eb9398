#pragma once
// Work handed to a TaskPool ahead of an ordered pass, whose results the pass
// takes back one by one in the order it handed the work in.
//
// Each item is a pair: `work`, run on a worker, and `then`, run on the
// thread that owns this object when the item's turn comes, with the work's
// result. Everything a user can see (records, trace lines, alerts, progress)
// belongs in `then`, so it happens in the same order as without the pool; the
// work only reads or writes files. At most `lookAhead` items are outstanding:
// Submit() into a full window first finishes the oldest item, so a pass over
// 100,000 entries holds no more than `lookAhead` results at a time.
//
// A work that throws has its exception rethrown at its turn, after every
// earlier item's `then` and instead of its own, by the Finish() or Submit()
// that reached it; the item just submitted stays queued, so the pass can go on. Destroying the
// object (also while an exception unwinds the pass) drops the items not yet
// finished: work not yet started is never run, work running is waited for.
// Not for use from more than one thread; the pool may be shared.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "TaskPool.h"

template <class Result>
class OrderedTasks {
public:
    using Work = std::function<Result()>;
    using Then = std::function<void(Result&)>;

    OrderedTasks(TaskPool& pool, size_t lookAhead)
        : fPool(pool)
        , fLookAhead(lookAhead > 0 ? lookAhead : 1)
        , fShared(std::make_shared<Shared>())
    {
    }

    ~OrderedTasks() { Drop(); }

    OrderedTasks(const OrderedTasks&) = delete;
    OrderedTasks& operator=(const OrderedTasks&) = delete;

    // Hands `work` to the pool; `then` gets its result at the item's turn.
    void Submit(Work work, Then then)
    {
        const std::exception_ptr earlier = MakeRoom();
        auto item = std::make_shared<Item>();
        item->then = std::move(then);
        std::shared_ptr<Shared> shared = fShared;
        fPool.Run([shared, item, work = std::move(work)]() mutable {
            {
                std::lock_guard lock(shared->mutex);
                if (item->dropped) {
                    item->done = true;
                    item.reset();
                    return;
                }
                item->started = true;
            }
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(shared->mutex);
                item->result = std::move(result);
                item->failure = std::move(failure);
                item->done = true;
                // Let go before the owner can see it done: the item, and with
                // it a failure the owner may still be handling, is then
                // released on the owner's thread, never on this one.
                item.reset();
            }
            shared->finished.notify_all();
        });
        // Only once the pool has taken it: an item it refused would be waited for forever.
        fItems.push_back(std::move(item));
        if (earlier)
            std::rethrow_exception(earlier);
    }

    // An item with nothing to run: `then` gets `ready` at its turn. For what
    // the pass finds out itself (a failed listing) but must report in order.
    void SubmitResult(Result ready, Then then)
    {
        const std::exception_ptr earlier = MakeRoom();
        auto item = std::make_shared<Item>();
        item->then = std::move(then);
        item->result.emplace(std::move(ready));
        item->done = true;
        fItems.push_back(std::move(item));
        if (earlier)
            std::rethrow_exception(earlier);
    }

    // Waits for the oldest item and runs its `then` here; false when none is
    // outstanding. Rethrows the item's failure in place of its `then`.
    bool Finish()
    {
        if (fItems.empty())
            return false;
        std::shared_ptr<Item> item = std::move(fItems.front());
        fItems.pop_front();
        {
            std::unique_lock lock(fShared->mutex);
            fShared->finished.wait(lock, [&] { return item->done; });
        }
        if (item->failure)
            std::rethrow_exception(item->failure);
        item->then(*item->result);
        return true;
    }

    // Finishes every outstanding item in order.
    void FinishAll()
    {
        while (Finish()) {
        }
    }

    size_t CountOutstanding() const { return fItems.size(); }
    size_t LookAhead() const { return fLookAhead; }

private:
    struct Item {
        // Guarded by Shared::mutex.
        bool started = false;
        bool dropped = false;
        bool done = false;
        std::optional<Result> result;
        std::exception_ptr failure;
        // Touched only by the owning thread.
        Then then;
    };
    // Outlives this object in the queued tasks that refer to it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
    };

    // Finishes the oldest items until one more fits. What an item threw is
    // handed back, to be rethrown once the new item is queued; the failed
    // item has left the window, so there is room.
    std::exception_ptr MakeRoom()
    {
        try {
            while (fItems.size() >= fLookAhead)
                Finish();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    void Drop()
    {
        std::unique_lock lock(fShared->mutex);
        for (const std::shared_ptr<Item>& item : fItems)
            item->dropped = true;
        // What a work refers to may end with the caller: wait for those running.
        for (const std::shared_ptr<Item>& item : fItems)
            fShared->finished.wait(lock, [&] { return item->done || !item->started; });
        fItems.clear();
    }

    TaskPool& fPool;
    const size_t fLookAhead;
    std::shared_ptr<Shared> fShared;
    std::deque<std::shared_ptr<Item>> fItems;
};
