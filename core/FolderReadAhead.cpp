#include "FolderReadAhead.h"

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <utility>

#include <Directory.h>
#include <Entry.h>

#include "ImportExportHandler.h"
#include "TaskPool.h"

void JoinEntryPath(const std::string& folderPath, const char* name, std::string* path)
{
    path->assign(folderPath);
    if (path->empty() || path->back() != '/')
        path->push_back('/');
    path->append(name);
}

std::shared_ptr<const FolderListing> ListFolder(BDirectory& folder)
{
    auto listing = std::make_shared<FolderListing>();
    BEntry self;
    if (folder.GetEntry(&self) == B_OK)
        listing->folderPath = self.Path();
    const status_t status = folder.ListNames(&listing->names, &listing->types);
    listing->end = status == B_OK ? B_ENTRY_NOT_FOUND : status;
    return listing;
}

namespace {

std::vector<ListedEntry> StatEntries(
    const BDirectory& folder, const FolderListing& listing, size_t begin, size_t end)
{
    end = std::min(end, listing.names.size());
    std::vector<ListedEntry> entries(end > begin ? end - begin : 0);
    for (size_t i = begin; i < end; i++) {
        ListedEntry& entry = entries[i - begin];
        entry.name = listing.names[i].c_str();
        if (listing.types[i] == DT_REG) {
            entry.looked = false;
            entry.status.st_mode = S_IFREG;
        } else {
            entry.statResult = folder.GetStatFor(entry.name, &entry.status);
        }
    }
    return entries;
}

void ReadFiles(const BDirectory& folder, const FolderListing& listing,
    std::vector<ListedEntry>& entries, const ImportExportHandler& handler)
{
    // The path is only for the handler's texts; one buffer per worker.
    thread_local std::string path;
    for (ListedEntry& entry : entries) {
        if (entry.statResult == B_OK && S_ISREG(entry.status.st_mode)) {
            JoinEntryPath(listing.folderPath, entry.name, &path);
            entry.read = handler.ReadBookmark(&folder, entry.name, path.c_str());
            // Not opened, for a reason other than its going (told as a
            // failed open): the look that would have come before the read
            // is made now, and where it fails, it is what the walk tells.
            const bool opened = entry.read != nullptr
                && (entry.read->openStatus == B_OK || entry.read->openStatus == B_ENTRY_NOT_FOUND);
            if (!entry.looked && !opened) {
                struct stat now;
                const status_t look = folder.GetStatFor(entry.name, &now);
                if (look != B_OK && look != B_ENTRY_NOT_FOUND) {
                    entry.statResult = look;
                    entry.read.reset();
                }
            }
        }
    }
}

}  // namespace

std::vector<ListedEntry> ReadEntries(const BDirectory& folder, const FolderListing& listing,
    size_t begin, size_t end, const ImportExportHandler& handler)
{
    std::vector<ListedEntry> entries = StatEntries(folder, listing, begin, end);
    ReadFiles(folder, listing, entries, handler);
    return entries;
}

FolderRead ReadFolder(const BDirectory& parent, const char* name, size_t count,
    const ImportExportHandler& handler, const std::function<void(FolderRead&)>& listed)
{
    FolderRead read;
    read.folder = std::make_shared<BDirectory>(&parent, name);
    read.openStatus = read.folder->InitCheck();
    if (read.openStatus != B_OK)
        return read;
    read.folder->GetStat(&read.status);
    read.listing = ListFolder(*read.folder);
    read.first = StatEntries(*read.folder, *read.listing, 0, count);
    if (listed)
        listed(read);
    ReadFiles(*read.folder, *read.listing, read.first, handler);
    return read;
}

void AheadBound::Remove(size_t count)
{
    std::lock_guard lock(fMutex);
    fCount -= count;
}

void AheadBound::Close()
{
    std::lock_guard lock(fMutex);
    fClosed = true;
}

SubfoldersAhead::SubfoldersAhead(SubfoldersAhead&& other) noexcept
    : std::deque<SubfolderAhead>(std::move(other))
{
    other.clear();
}

SubfoldersAhead& SubfoldersAhead::operator=(SubfoldersAhead&& other) noexcept
{
    if (this != &other) {
        DropAll();
        std::deque<SubfolderAhead>::operator=(std::move(other));
        other.clear();
    }
    return *this;
}

SubfoldersAhead::~SubfoldersAhead()
{
    DropAll();
}

void SubfoldersAhead::DropAll()
{
    for (SubfolderAhead& subfolder : *this) {
        if (subfolder.ahead != nullptr)
            subfolder.ahead->Drop();
    }
    clear();
}

bool AheadQueue::Later::operator()(
    const std::shared_ptr<FolderAhead>& a, const std::shared_ptr<FolderAhead>& b) const
{
    return b->Key() < a->Key();
}

void AheadQueue::Add(TaskPool& pool, std::shared_ptr<FolderAhead> ahead)
{
    {
        std::lock_guard lock(fMutex);
        fWaiting.push_back(std::move(ahead));
        std::push_heap(fWaiting.begin(), fWaiting.end(), Later());
    }
    pool.Run([this] { ReadFirst(); });
}

void AheadQueue::ReadFirst()
{
    for (;;) {
        std::shared_ptr<FolderAhead> first;
        {
            std::lock_guard lock(fMutex);
            if (fWaiting.empty())
                return;
            std::pop_heap(fWaiting.begin(), fWaiting.end(), Later());
            first = std::move(fWaiting.back());
            fWaiting.pop_back();
        }
        // One the walk made itself, or dropped, leaves this task to the next.
        {
            std::lock_guard lock(first->fMutex);
            if (first->fBegun || first->fDropped)
                continue;
        }
        first->Read();
        return;
    }
}

FolderAhead::FolderAhead(const AheadContext& context, std::shared_ptr<const BDirectory> parent,
    std::string name, WalkKey key)
    : fContext(context), fParent(std::move(parent)), fName(std::move(name)), fKey(std::move(key))
{
}

std::shared_ptr<FolderAhead> FolderAhead::Start(const AheadContext& context,
    std::shared_ptr<const BDirectory> parent, std::string name, WalkKey key)
{
    std::shared_ptr<FolderAhead> ahead(
        new FolderAhead(context, std::move(parent), std::move(name), std::move(key)));
    context.queue.Add(context.pool, ahead);
    return ahead;
}

void FolderAhead::Read()
{
    {
        std::lock_guard lock(fMutex);
        if (fDropped || fBegun)
            return;
        fBegun = true;
    }
    // The subfolders found go out as soon as the folder is listed, before its
    // files are read, as far as the bound has room: by the time the walk
    // enters one, what it holds is read or on its way, and a chain is read
    // down level after level, each level's files beside the next one's listing.
    const AheadContext& context = fContext;
    FolderRead read = ReadFolder(
        *fParent, fName.c_str(), context.count, context.handler, [&](FolderRead& listed) {
            for (; listed.considered < listed.first.size(); listed.considered++) {
                const ListedEntry& entry = listed.first[listed.considered];
                if (entry.statResult != B_OK || !S_ISDIR(entry.status.st_mode))
                    continue;
                WalkKey key = fKey;
                key.push_back(static_cast<uint32>(listed.considered));
                if (!context.bound.TryAdd([&] {
                        listed.subfolders.push_back({ listed.considered,
                            Start(context, listed.folder, entry.name, std::move(key)) });
                    }))
                    break;
            }
        });
    {
        std::lock_guard lock(fMutex);
        fFinished = true;
        fFinishedSeen.store(true, std::memory_order_release);
        if (!fDropped)
            fRead = std::move(read);
    }
    fDone.notify_all();
    // A read dropped meanwhile is let go here, its folder closed and its
    // subfolders dropped.
    fParent.reset();
}

FolderRead FolderAhead::Take()
{
    // Still waiting behind others: made here, at once. One being made is
    // polled for a moment where a core is to spare, before the walk sleeps.
    Read();
    if (fContext.pool.Spins())
        spin_until([this] { return fFinishedSeen.load(std::memory_order_acquire); },
            TaskPool::kSpinMicroseconds);
    FolderRead read;
    {
        std::unique_lock lock(fMutex);
        fDone.wait(lock, [this] { return fFinished; });
        read = std::move(fRead);
    }
    Release();
    return read;
}

void FolderAhead::Drop()
{
    FolderRead unwanted;
    {
        std::lock_guard lock(fMutex);
        fDropped = true;
        unwanted = std::move(fRead);
    }
    Release();
}

void FolderAhead::Release()
{
    {
        std::lock_guard lock(fMutex);
        if (fReleased)
            return;
        fReleased = true;
    }
    fContext.bound.Remove();
}
