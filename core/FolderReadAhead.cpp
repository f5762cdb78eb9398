#include "FolderReadAhead.h"

#include <algorithm>
#include <functional>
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

namespace {

std::vector<ListedEntry> StatEntries(
    const BDirectory& folder, const FolderListing& listing, size_t begin, size_t end)
{
    end = std::min(end, listing.names.size());
    std::vector<ListedEntry> entries(end > begin ? end - begin : 0);
    for (size_t i = begin; i < end; i++) {
        ListedEntry& entry = entries[i - begin];
        entry.name = listing.names[i].name.c_str();
        entry.path = listing.names[i].path.c_str();
        entry.statResult = folder.GetStatFor(entry.name, &entry.status);
    }
    return entries;
}

void ReadFiles(
    const BDirectory& folder, std::vector<ListedEntry>& entries, const ImportExportHandler& handler)
{
    for (ListedEntry& entry : entries) {
        if (entry.statResult == B_OK && S_ISREG(entry.status.st_mode))
            entry.read = handler.ReadBookmark(&folder, entry.name, entry.path);
    }
}

}  // namespace

std::vector<ListedEntry> ReadEntries(const BDirectory& folder, const FolderListing& listing,
    size_t begin, size_t end, const ImportExportHandler& handler)
{
    std::vector<ListedEntry> entries = StatEntries(folder, listing, begin, end);
    ReadFiles(folder, entries, handler);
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
    ReadFiles(*read.folder, read.first, handler);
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
        // The first subfolder found goes out as soon as the folder is listed,
        // before its files are read, if the bound has room: the walk enters it
        // before anything after it, so a chain is read down level after level,
        // each level's files beside the next level's listing. The others wait
        // for the walk, which reaches them later, so that the room goes to
        // what it needs soonest.
        FolderRead read
            = ReadFolder(*parent, name.c_str(), count, handler, [&](FolderRead& listed) {
                  for (; listed.considered < listed.first.size(); listed.considered++) {
                      const ListedEntry& entry = listed.first[listed.considered];
                      if (entry.statResult != B_OK || !S_ISDIR(entry.status.st_mode))
                          continue;
                      if (bound.TryAdd([&] {
                              listed.subfolders.push_back({ listed.considered,
                                  Start(pool, bound, listed.folder, entry.name, count, handler) });
                          }))
                          listed.considered++;
                      break;
                  }
              });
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
