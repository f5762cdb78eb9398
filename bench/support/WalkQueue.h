#pragma once
// The folders a bare walk still has to list, and how many are being listed:
// the walk is over when both are none. Shared by the bare readers, whatever a
// folder is to them (a path, an open descriptor).

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <SupportDefs.h>

template <typename Folder>
class WalkQueue {
public:
    void Add(Folder folder)
    {
        {
            std::lock_guard lock(fMutex);
            fFolders.push_back(std::move(folder));
        }
        fChanged.notify_one();
    }
    // False when the walk is over.
    bool Take(Folder* folder)
    {
        std::unique_lock lock(fMutex);
        fChanged.wait(lock, [this] { return !fFolders.empty() || fBusy == 0; });
        if (fFolders.empty())
            return false;
        *folder = std::move(fFolders.front());
        fFolders.pop_front();
        fBusy++;
        return true;
    }
    void Done()
    {
        std::lock_guard lock(fMutex);
        if (--fBusy == 0 && fFolders.empty())
            fChanged.notify_all();
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<Folder> fFolders;
    int32 fBusy = 0;
};
