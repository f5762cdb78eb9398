#include "FolderTreeHandler.h"

#include <algorithm>
#include <cerrno>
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

ExportOutcome FolderTreeHandler::MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
    const Bookmark&, std::unique_ptr<BDirectory>* made)
{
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
    ExportOutcome outcome;
    if (placement.path != fBookmarkName(path.Leaf(), 0)) {
        outcome.kind = ExportKind::Renamed;
        outcome.writtenAs = placement.path;
    }
    return outcome;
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
