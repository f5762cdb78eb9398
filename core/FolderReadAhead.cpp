#include "FolderReadAhead.h"

#include <algorithm>
#include <utility>

#include <Directory.h>
#include <Entry.h>

#include "ImportExportHandler.h"
#include "TaskPool.h"

std::shared_ptr<const FolderListing> ListFolder(BDirectory& folder)
{
    auto listing = std::make_shared<FolderListing>();
    BEntry entry;
    char name[B_FILE_NAME_LENGTH];
    for (;;) {
        const status_t result = folder.GetNextEntry(&entry, false);
        if (result != B_OK) {
            listing->end = result;
            break;
        }
        entry.GetName(name);
        listing->names.push_back({ name, entry.Path() });
    }
    return listing;
}

std::vector<ListedEntry> ReadEntries(const BDirectory& folder, const FolderListing& listing,
    size_t begin, size_t end, const ImportExportHandler& handler)
{
    end = std::min(end, listing.names.size());
    std::vector<ListedEntry> entries(end > begin ? end - begin : 0);
    for (size_t i = begin; i < end; i++) {
        ListedEntry& entry = entries[i - begin];
        entry.name = listing.names[i].name.c_str();
        entry.path = listing.names[i].path.c_str();
        entry.statResult = folder.GetStatFor(entry.name, &entry.status);
        if (entry.statResult == B_OK && S_ISREG(entry.status.st_mode))
            entry.read = handler.ReadBookmark(&folder, entry.name, entry.path);
    }
    return entries;
}

FolderRead ReadFolder(
    const BDirectory& parent, const char* name, size_t count, const ImportExportHandler& handler)
{
    FolderRead read;
    read.folder = std::make_shared<BDirectory>(&parent, name);
    read.openStatus = read.folder->InitCheck();
    if (read.openStatus != B_OK)
        return read;
    read.folder->GetStat(&read.status);
    read.listing = ListFolder(*read.folder);
    read.first = ReadEntries(*read.folder, *read.listing, 0, count, handler);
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

std::shared_ptr<FolderAhead> FolderAhead::Start(TaskPool& pool, AheadBound& bound,
    std::shared_ptr<const BDirectory> parent, std::string name, size_t count,
    const ImportExportHandler& handler)
{
    std::shared_ptr<FolderAhead> ahead(new FolderAhead(bound));
    pool.Run([ahead, &pool, &bound, parent = std::move(parent), name = std::move(name), count,
                 &handler] {
        {
            std::lock_guard lock(ahead->fMutex);
            if (ahead->fDropped)
                return;
        }
        FolderRead read = ReadFolder(*parent, name.c_str(), count, handler);
        // The first subfolder found goes out at once, if the bound has room:
        // the walk enters it before anything after it, so a chain is read down
        // level after level. The others wait for the walk, which reaches them
        // later, so that the room goes to what it needs soonest.
        for (; read.openStatus == B_OK && read.considered < read.first.size(); read.considered++) {
            const ListedEntry& entry = read.first[read.considered];
            if (entry.statResult != B_OK || !S_ISDIR(entry.status.st_mode))
                continue;
            if (bound.TryAdd([&] {
                    read.subfolders.push_back({ read.considered,
                        Start(pool, bound, read.folder, entry.name, count, handler) });
                }))
                read.considered++;
            break;
        }
        {
            std::lock_guard lock(ahead->fMutex);
            ahead->fFinished = true;
            if (!ahead->fDropped)
                ahead->fRead = std::move(read);
        }
        ahead->fDone.notify_all();
        // A read dropped meanwhile is let go here, its folder closed and its
        // subfolders dropped.
    });
    return ahead;
}

FolderRead FolderAhead::Take()
{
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
    fBound.Remove();
}
