#include "FolderTreeHandler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <StorageDefs.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DirList.h>
#include <ExportPreview.h>
#include <FolderWalks.h>

namespace {

// Where `name` goes in the folder that `path` ends in.
std::string Beside(const BPath& path, const std::string& name)
{
    BPath parent;
    path.GetParent(&parent);
    return std::string(parent.Path()) + (std::strcmp(parent.Path(), "/") == 0 ? "" : "/") + name;
}

// A bookmark's unnamed file, and what making and writing it gave.
struct UnnamedFile : PreparedBookmark {
    BFile file;
    status_t made = B_OK;
    status_t written = B_OK;
};

// What is left of a name's bytes for the title once the store has added
// its longest suffix: that of the last index a row of clashes can reach
// (the one before it too, for a store that counts from 1).
size_t TitleRoom(FreeNames::NameFor nameFor)
{
    const size_t added
        = std::max(nameFor("", UINT32_MAX).size(), nameFor("", UINT32_MAX - 1).size());
    return B_FILE_NAME_LENGTH - 1 - added;
}

}  // namespace

FolderTreeHandler::FolderTreeHandler(
    FreeNames::NameFor bookmarkName, FreeNames::NameFor folderName, UrlFor urlAsWritten)
    : fBookmarkName(bookmarkName)
    , fFolderName(folderName)
    , fUrlAsWritten(urlAsWritten)
    , fBookmarkNameLength(TitleRoom(bookmarkName))
    , fFolderNameLength(TitleRoom(folderName))
{
}

size_t FolderTreeHandler::ExportNameLength(bool isDir) const
{
    return isDir ? fFolderNameLength : fBookmarkNameLength;
}

bool FolderTreeHandler::ImportBookmark(
    const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level)
{
    if (isDir) {
        BookHandler->AddFolder(path->Leaf(), level);
        return true;
    }
    // Through the folder the walk holds open: no link followed, none swapped
    // in meanwhile, no FIFO waited on.
    const std::unique_ptr<BookmarkRead> read = ReadBookmark(folder, name, path->Path());
    return TakeBookmark(path, level, *read);
}

bool FolderTreeHandler::Import(BPath* path)
{
    directoryList->Empty();
    const bool result = ImportDir(path, this);
    if (!result) {
        ThrowError(FormatMessage("Error importing Bookmarks!\nGot %d URLs and %d dirs.",
            static_cast<int>(BookHandler->urlCount), static_cast<int>(BookHandler->dirCount)));
    }
    return result;
}

bool FolderTreeHandler::Export(BPath* path)
{
    // Opened once: a destination that is not there, is no folder or may not
    // be written is told once, and nothing is written.
    BDirectory destination(path->Path());
    const status_t status
        = destination.InitCheck() != B_OK ? destination.InitCheck() : destination.CheckWritable();
    if (status != B_OK) {
        ThrowError(FormatMessage(
            "Could not open the destination \"%s\":\n%s", path->Path(), strerror(status)));
        return false;
    }
    if (!ExportDir(path, this, destination)) {
        ThrowError("Error exporting Bookmarks !");
        return false;
    }
    return true;
}

std::unique_ptr<ExportFolderNames> FolderTreeHandler::NewFolderNames() const
{
    return std::make_unique<FreeNames>(fBookmarkName);
}

// One folder of the destination: read once, by a worker or by the walk
// when it needs it before any worker took it.
struct FolderTreeHandler::Listing {
    Listing(std::string at, std::unique_ptr<BDirectory> open)
        : path(std::move(at)), folder(std::move(open))
    {
    }

    enum State { kQueued, kTaken, kRead };

    const std::string path;              // as the walk names it
    std::unique_ptr<BDirectory> folder;  // until it is read
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> urls;
    std::atomic<int> state { kQueued };
};

// The destination is read ahead from its top, folder by folder, in the
// order the walk goes (a folder's first subfolder first), on workers; each
// folder read makes its subfolders known, opened below it without following
// a link, so nothing outside the destination is read.
class FolderTreeHandler::Lister {
public:
    Lister(const FolderTreeHandler* handler, int32 threads) : fHandler(handler)
    {
        for (int32 i = 0; i < threads; i++)
            fThreads.emplace_back([this] { Work(); });
    }
    ~Lister()
    {
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            fDone = true;
        }
        fWake.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
    }

    // The folder at `path`, which the walk holds open as `open`, read.
    const Listing& Read(const std::string& path, const BDirectory* open)
    {
        std::shared_ptr<Listing> listing;
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            if (const auto found = fKnown.find(path); found != fKnown.end())
                listing = found->second;
        }
        if (listing == nullptr) {
            // Not made known ahead (too many folders waiting): read here.
            auto folder = std::make_unique<BDirectory>();
            folder->SetTo(open, ".");
            listing = Add(path, std::move(folder), false);
        }
        int expected = Listing::kQueued;
        if (listing->state.compare_exchange_strong(expected, Listing::kTaken))
            ReadFolder(*listing);
        else
            listing->state.wait(Listing::kTaken);
        return *listing;
    }

    // Makes the destination known, to be read ahead from its top.
    void Start(const std::string& path)
    {
        Add(path, std::make_unique<BDirectory>(path.c_str()), true);
    }

private:
    // Folders opened and waiting to be read are held open: past this many,
    // the walk reads the further ones itself.
    static constexpr size_t kMostWaiting = 256;

    std::shared_ptr<Listing> Add(
        const std::string& path, std::unique_ptr<BDirectory> folder, bool queue)
    {
        auto listing = std::make_shared<Listing>(path, std::move(folder));
        {
            const std::lock_guard<std::mutex> lock(fMutex);
            fKnown[path] = listing;
            if (queue && !fThreads.empty())
                fWaiting.push_back(listing);
        }
        if (queue)
            fWake.notify_one();
        return listing;
    }

    void ReadFolder(Listing& listing)
    {
        BEntry entry;
        char name[B_FILE_NAME_LENGTH];
        std::vector<std::string> others;
        while (
            listing.folder->InitCheck() == B_OK && listing.folder->GetNextEntry(&entry) == B_OK) {
            if (entry.GetName(name) != B_OK)
                continue;
            std::string url;
            if (fHandler->ReadExistingUrl(listing.folder.get(), name, &url))
                listing.urls.emplace(name, std::move(url));
            else
                others.emplace_back(name);
            listing.names.emplace(name);
        }
        // Pushed last first, so that the first subfolder is the next taken.
        for (auto other = others.rbegin(); other != others.rend() && !fThreads.empty(); ++other) {
            {
                const std::lock_guard<std::mutex> lock(fMutex);
                if (fWaiting.size() >= kMostWaiting)
                    break;
            }
            auto below = std::make_unique<BDirectory>();
            if (below->SetTo(listing.folder.get(), other->c_str()) == B_OK)
                Add(listing.path + "/" + *other, std::move(below), true);
        }
        listing.folder.reset();
        listing.state.store(Listing::kRead);
        listing.state.notify_all();
    }

    void Work()
    {
        for (;;) {
            std::shared_ptr<Listing> listing;
            {
                std::unique_lock<std::mutex> lock(fMutex);
                fWake.wait(lock, [this] { return fDone || !fWaiting.empty(); });
                if (fDone)
                    return;
                listing = std::move(fWaiting.back());
                fWaiting.pop_back();
            }
            int expected = Listing::kQueued;
            if (listing->state.compare_exchange_strong(expected, Listing::kTaken))
                ReadFolder(*listing);
        }
    }

    const FolderTreeHandler* fHandler;
    std::mutex fMutex;
    std::condition_variable fWake;
    std::vector<std::shared_ptr<Listing>> fWaiting;  // the last one is taken first
    std::unordered_map<std::string, std::shared_ptr<Listing>> fKnown;
    bool fDone = false;
    std::vector<std::thread> fThreads;
};

FolderTreeHandler::~FolderTreeHandler() = default;

bool FolderTreeHandler::Preview(const BPath& path, std::vector<ExportOutcome>* outcomes)
{
    // A destination that is not there yet is taken as empty; one that is
    // there but cannot be opened as a folder shows nothing.
    BDirectory destination(path.Path());
    if (destination.InitCheck() != B_OK && destination.InitCheck() != B_ENTRY_NOT_FOUND)
        return false;
    fLooked = std::make_unique<LookedFolders>();
    fLister = std::make_unique<Lister>(this, walk_threads());
    if (destination.InitCheck() == B_OK) {
        fLister->Start(path.Path());
        (*fLooked)[path.Path()].listed = true;
    }
    BPath walked(path);
    PreviewExportDir(
        &walked, this, destination.InitCheck() == B_OK ? &destination : nullptr, outcomes);
    fLister.reset();
    fLooked.reset();
    return true;
}

const FolderTreeHandler::Listing& FolderTreeHandler::Listed(
    Looked& looked, const std::string& path, const BDirectory* folder) const
{
    if (looked.listing == nullptr)
        looked.listing = &fLister->Read(path, folder);
    return *looked.listing;
}

ExportOutcome FolderTreeHandler::LookAtFolder(
    BDirectory* parent, BPath* path, std::unique_ptr<BDirectory>* made)
{
    // MakeFolderUnderFreeName's rule without the making: a real folder of
    // the name is used, anything else of it moves on to the next name.
    const std::string wanted = path->Leaf();
    BPath above;
    path->GetParent(&above);
    Looked& looked = (*fLooked)[above.Path()];
    for (uint32 index = 0;; index++) {
        const std::string name = fFolderName(wanted, index);
        status_t status = B_OK;
        bool reused = false;
        if (looked.folders.count(name) != 0) {
            reused = true;
        } else if (looked.bookmarks.count(name) != 0) {
            status = B_NOT_A_DIRECTORY;
        } else if (parent == nullptr || !looked.listed
            || Listed(looked, above.Path(), parent).names.count(name) == 0) {
            looked.folders.insert(name);
        } else {
            reused = true;
            auto folder = std::make_unique<BDirectory>();
            status = folder->SetTo(parent, name.c_str());
            if (status == B_OK)
                *made = std::move(folder);
        }
        if (status == B_OK) {
            if (index > 0) {
                path->GetParent(path);
                path->Append(name.c_str(), false);
            }
            if (*made != nullptr)
                (*fLooked)[path->Path()].listed = true;
            ExportOutcome outcome;
            if (index > 0) {
                outcome.kind = ExportKind::Renamed;
                outcome.writtenAs = name;
            } else if (reused) {
                outcome.kind = ExportKind::AlreadyThere;
            }
            return outcome;
        }
        if (status != B_NOT_A_DIRECTORY && status != B_LINK_LIMIT) {
            return Failure(
                status, "Error creating directory \"%s\":\n%s", path->Path(), strerror(status));
        }
    }
}

ExportOutcome FolderTreeHandler::MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
    const Bookmark&, std::unique_ptr<BDirectory>* made)
{
    if (fLooked != nullptr)
        return LookAtFolder(parent, path, made);
    const std::string wanted = path->Leaf();
    bool reused = false;
    const status_t status = parent != nullptr
        ? MakeFolderUnderFreeName(parent, path, fFolderName, made, &reused)
        : parentFailure;
    if (status != B_OK) {
        return Failure(
            status, "Error creating directory \"%s\":\n%s", path->Path(), strerror(status));
    }
    ExportOutcome outcome;
    if (wanted != path->Leaf()) {
        outcome.kind = ExportKind::Renamed;
        outcome.writtenAs = path->Leaf();
    } else if (reused) {
        outcome.kind = ExportKind::AlreadyThere;
    }
    return outcome;
}

std::unique_ptr<PreparedBookmark> FolderTreeHandler::PrepareBookmark(
    BDirectory* folder, const Bookmark& bookmark) const
{
    // Only a file without any name: one under a hidden name ahead of its
    // turn would be one more for a killed export to leave behind.
    auto unnamed = std::make_unique<UnnamedFile>();
    unnamed->made = unnamed->file.SetToNameless(folder);
    // Out of descriptors or unsupported, it is made at its turn instead.
    if (unnamed->made == B_UNSUPPORTED || unnamed->made == EMFILE || unnamed->made == ENFILE)
        return nullptr;
    if (unnamed->made == B_OK)
        unnamed->written = WriteContent(&unnamed->file, bookmark);
    return unnamed;
}

ExportOutcome FolderTreeHandler::WriteBookmark(BDirectory* folder, status_t folderFailure,
    const BPath& path, const Bookmark& bookmark, ExportFolderNames* names,
    PreparedBookmark* prepared) const
{
    if (fLooked != nullptr)
        return LookAtBookmark(folder, path, bookmark, static_cast<FreeNames*>(names));
    if (folder == nullptr)
        return Failed(WriteFailure::NoFolder, path.Path(), folderFailure);

    // Written whole without a name, then named: under its name there is
    // never a bookmark with only part of what it holds. A file prepared
    // ahead stands for the first making and writing, as if done then.
    UnnamedFile own;
    UnnamedFile* ahead = static_cast<UnnamedFile*>(prepared);
    BFile& file = ahead != nullptr ? ahead->file : own.file;
    bool made = false;
    status_t writeFailure = B_OK;
    const FreeNames::Placement placement = static_cast<FreeNames*>(names)->Place(
        path.Leaf(), fUrlAsWritten(bookmark.url),
        [&](const std::string& candidate) -> status_t {
            if (!made) {
                const status_t making = ahead != nullptr ? ahead->made : file.SetToUnnamed(folder);
                // A name that is taken counts before a folder that refuses new files.
                if (status_t status = making; status != B_OK) {
                    // Tried again, if at all, as without a file prepared.
                    ahead = nullptr;
                    struct stat taken;
                    return folder->GetStatFor(candidate.c_str(), &taken) == B_OK ? B_FILE_EXISTS
                                                                                 : status;
                }
                writeFailure = ahead != nullptr ? ahead->written : WriteContent(&file, bookmark);
                ahead = nullptr;
                if (writeFailure != B_OK)
                    return writeFailure;
                made = true;
            }
            return file.Publish(candidate.c_str());
        },
        [&](const std::string& candidate, std::string* url) {
            return ReadExistingUrl(folder, candidate, url);
        });
    // The path for an alert, with the name that was tried last.
    auto shown = [&] { return Beside(path, placement.path); };
    if (writeFailure != B_OK)
        return Failed(WriteFailure::NotWritten, shown().c_str(), writeFailure);
    if (placement.status != B_OK)
        return Failed(WriteFailure::NotCreated, shown().c_str(), placement.status);
    if (placement.sameBookmark) {
        ExportOutcome kept
            = KeepSameBookmark(&file, folder, placement.path, shown().c_str(), bookmark);
        if (kept.kind == ExportKind::Written && kept.tell != ExportOutcome::Tell::Alert)
            kept.kind = ExportKind::AlreadyThere;
        return kept;
    }
    return Placed(placement, path);
}

ExportOutcome FolderTreeHandler::Placed(
    const FreeNames::Placement& placement, const BPath& path) const
{
    ExportOutcome outcome;
    if (placement.sameBookmark) {
        outcome.kind = ExportKind::AlreadyThere;
    } else if (placement.path != fBookmarkName(path.Leaf(), 0)) {
        outcome.kind = ExportKind::Renamed;
        outcome.writtenAs = placement.path;
    }
    return outcome;
}

ExportOutcome FolderTreeHandler::LookAtBookmark(
    BDirectory* folder, const BPath& path, const Bookmark& bookmark, FreeNames* names) const
{
    // The export's own placing, where a name counts as taken when the
    // folder holds it or this preview took it before.
    BPath above;
    path.GetParent(&above);
    Looked& looked = (*fLooked)[above.Path()];
    const std::string url = fUrlAsWritten(bookmark.url);
    const FreeNames::Placement placement = names->Place(
        path.Leaf(), url,
        [&](const std::string& candidate) -> status_t {
            if (looked.bookmarks.count(candidate) != 0 || looked.folders.count(candidate) != 0
                || (folder != nullptr && looked.listed
                    && Listed(looked, above.Path(), folder).names.count(candidate) != 0))
                return B_FILE_EXISTS;
            looked.bookmarks.emplace(candidate, url);
            return B_OK;
        },
        [&](const std::string& candidate, std::string* existing) {
            if (const auto found = looked.bookmarks.find(candidate);
                found != looked.bookmarks.end()) {
                *existing = found->second;
                return true;
            }
            if (folder == nullptr || looked.folders.count(candidate) != 0 || !looked.listed)
                return false;
            const Listing& listing = Listed(looked, above.Path(), folder);
            const auto found = listing.urls.find(candidate);
            if (found == listing.urls.end())
                return false;
            *existing = found->second;
            return true;
        });
    if (placement.status != B_OK)
        return Failed(
            WriteFailure::NotCreated, Beside(path, placement.path).c_str(), placement.status);
    return Placed(placement, path);
}

ExportOutcome FolderTreeHandler::Failed(
    WriteFailure failure, const char* path, status_t status) const
{
    ExportOutcome outcome = WriteFailed(failure, path, status);
    outcome.kind = ExportKind::Failed;
    outcome.failure = status;
    return outcome;
}

ExportOutcome FolderTreeHandler::KeepSameBookmark(
    BFile*, BDirectory*, const std::string&, const char* shown, const Bookmark&) const
{
    return Outcome(
        ExportOutcome::Tell::Trace, "Updating bookmarks not yet supported.\nSkipping %s.", shown);
}
