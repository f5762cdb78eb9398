#include "FolderTreeHandler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>

#include <Directory.h>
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

bool FolderTreeHandler::Preview(const BPath& path, std::vector<ExportOutcome>* outcomes)
{
    // A destination that is not there yet is taken as empty; one that is
    // there but cannot be opened as a folder shows nothing.
    BDirectory destination(path.Path());
    if (destination.InitCheck() != B_OK && destination.InitCheck() != B_ENTRY_NOT_FOUND)
        return false;
    fLooked = std::make_unique<LookedFolders>();
    BPath walked(path);
    PreviewExportDir(
        &walked, this, destination.InitCheck() == B_OK ? &destination : nullptr, outcomes);
    fLooked.reset();
    return true;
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
        struct stat status_of;
        if (looked.folders.count(name) != 0) {
            reused = true;
        } else if (looked.bookmarks.count(name) != 0) {
            status = B_NOT_A_DIRECTORY;
        } else if (parent == nullptr || parent->GetStatFor(name.c_str(), &status_of) != B_OK) {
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

ExportOutcome FolderTreeHandler::WriteBookmark(BDirectory* folder, status_t folderFailure,
    const BPath& path, const Bookmark& bookmark, ExportFolderNames* names) const
{
    if (fLooked != nullptr)
        return LookAtBookmark(folder, path, bookmark, static_cast<FreeNames*>(names));
    if (folder == nullptr)
        return Failed(WriteFailure::NoFolder, path.Path(), folderFailure);

    // Written whole without a name, then named: under its name there is
    // never a bookmark with only part of what it holds.
    BFile file;
    bool made = false;
    status_t writeFailure = B_OK;
    const FreeNames::Placement placement = static_cast<FreeNames*>(names)->Place(
        path.Leaf(), fUrlAsWritten(bookmark.url),
        [&](const std::string& candidate) -> status_t {
            if (!made) {
                // A name that is taken counts before a folder that refuses new files.
                if (status_t status = file.SetToUnnamed(folder); status != B_OK) {
                    struct stat taken;
                    return folder->GetStatFor(candidate.c_str(), &taken) == B_OK ? B_FILE_EXISTS
                                                                                 : status;
                }
                writeFailure = WriteContent(&file, bookmark);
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
            struct stat taken;
            if (looked.bookmarks.count(candidate) != 0 || looked.folders.count(candidate) != 0
                || (folder != nullptr && folder->GetStatFor(candidate.c_str(), &taken) == B_OK))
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
            return folder != nullptr && looked.folders.count(candidate) == 0
                && ReadExistingUrl(folder, candidate, existing);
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
