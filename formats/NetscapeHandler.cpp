#include "NetscapeHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DirList.h>
#include <ExportPreview.h>
#include <FolderWalks.h>

#include "FileStore.h"
#include "netscape/AtomicReplace.h"
#include "netscape/NetscapeCharset.h"
#include "netscape/NetscapeNesting.h"
#include "netscape/NetscapeReader.h"
#include "netscape/NetscapeTree.h"
#include "netscape/NetscapeWriter.h"

namespace {

// The most digits of a count of seconds: 14 reach far beyond the year 9999,
// and a date of more (in microseconds, as some exporters write) means another unit.
constexpr size_t kCountDigits = 14;

// ADD_DATE and its kind as the record keeps them: a decimal count of seconds;
// anything else (a date in microseconds) is left out.
std::string CountOf(const NetscapeEntry& entry, const char* name)
{
    const std::string& value = entry.Attribute(name);
    if (value.empty() || value.size() > kCountDigits
        || value.find_first_not_of("0123456789") != std::string::npos)
        return "";
    return value;
}

}  // namespace

NetscapeHandler::NetscapeHandler() : file(new BFile()) { }

NetscapeHandler::~NetscapeHandler()
{
    delete file;
}

bool NetscapeHandler::ImportBookmark(const BDirectory*, const char*, BPath* path, bool, uint32)
{
    printf("Adding Netscape-Bookmark %s\n", path->Path());
    return true;
}

ExportOutcome NetscapeHandler::MakeFolder(
    BDirectory*, status_t, BPath* path, const Bookmark& record, std::unique_ptr<BDirectory>*)
{
    return Place(*path, record);
}

ExportOutcome NetscapeHandler::WriteBookmark(BDirectory*, status_t, const BPath& path,
    const Bookmark& bookmark, ExportFolderNames*, PreparedBookmark*) const
{
    return Place(path, bookmark);
}

ExportOutcome NetscapeHandler::Place(const BPath& path, const Bookmark& record) const
{
    // Only Export opens the file that records are merged into.
    if (merge == nullptr) {
        return Failure(B_NO_INIT,
            "An error occoured exporting %s:\nno bookmark file is open for it.", path.Path());
    }
    // The walk has appended one name per open folder and the entry's own name
    // to the destination, so the slashes after it give the entry's folder.
    const std::string_view where = path.Path();
    uint32 names = 0;
    for (size_t at = exportRoot.size(); at < where.size(); at++) {
        if (where[at] == '/')
            names++;
    }
    ExportOutcome outcome;
    if (merge->Place(names > 0 ? names - 1 : 0, record))
        outcome.kind = ExportKind::AlreadyThere;
    return outcome;
}

bool NetscapeHandler::Import(BPath* path)
{
    directoryList->Empty();
    parser = ParserState();
    refusal = PassedOver::Unreadable;
    const bool read = ReadFile(path->Path());
    if (read)
        parser.path = path->Path();
    if (read && Parse())
        return true;
    // The one file that is the source, passed over whole.
    BookHandler->PassOver(refusal);
    return false;
}

bool NetscapeHandler::ReadFile(const char* path)
{
    // A FIFO would hold the open until something writes to it, and a device
    // is no file of bookmarks; a folder gets the open's own error.
    struct stat kind;
    if (stat(path, &kind) == 0 && !S_ISREG(kind.st_mode) && !S_ISDIR(kind.st_mode)) {
        refusal = PassedOver::NotABookmark;
        Alert(FormatMessage("%s is not a Netscape bookmark file.", path));
        return false;
    }
    file->SetTo(path, B_READ_ONLY);
    status_t status = file->InitCheck();
    off_t size = 0;
    if (status == B_OK)
        status = file->GetSize(&size);
    if (status != B_OK) {
        Alert(FormatMessage("Error opening file %s:\n%s\n", path, strerror(status)));
        return false;
    }
    if (size > kMaxFileSize) {
        refusal = PassedOver::Refused;
        Alert(FormatMessage(
            "%s is larger than 64 MiB, too large for a Netscape bookmark file; it is not read.",
            path));
        return false;
    }
    parser.bytes.resize(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < parser.bytes.size()) {
        const ssize_t count
            = file->Read(parser.bytes.data() + filled, parser.bytes.size() - filled);
        if (count < 0) {
            Alert(FormatMessage(
                "Error reading file %s:\n%s\n", path, strerror(static_cast<int>(-count))));
            return false;
        }
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
    }
    // A file that shrank while it was read is taken as far as it went.
    parser.bytes.resize(filled);
    file->Unset();
    return true;
}

bool NetscapeHandler::Parse()
{
    std::vector<NetscapeEntry> entries;
    const std::string text = DecodeBookmarkBytes(parser.bytes);
    parser.bytes.clear();
    if (!NestedWithinLimit(text, parser.path))
        return false;
    const bool bookmarks = ReadNetscapeEntries(text, &entries);
    if (!bookmarks) {
        refusal = PassedOver::NotABookmark;
        ThrowError(FormatMessage("%s is not a Netscape bookmark file.", parser.path.c_str()));
        return false;
    }
    std::vector<std::string> folders;  // the titles of the folders that hold the next entry
    for (const NetscapeEntry& entry : entries)
        AddRecord(entry, &folders);
    return true;
}

bool NetscapeHandler::NestedWithinLimit(const std::string& text, const std::string& path)
{
    if (NetscapeNestingDepth(text, kMaxNesting) <= kMaxNesting)
        return true;
    refusal = PassedOver::Refused;
    Alert(FormatMessage("%s nests its elements more than %zu deep, far deeper than a browser "
                        "writes a bookmark file; it is not read.",
        path.c_str(), kMaxNesting));
    return false;
}

void NetscapeHandler::AddRecord(const NetscapeEntry& entry, std::vector<std::string>* folders)
{
    if (entry.kind == NetscapeEntry::kSeparator)
        return;
    folders->resize(std::min<size_t>(folders->size(), entry.level));
    std::string where;
    for (const std::string& folder : *folders)
        where += folder + "/";
    printf("Adding Netscape-Bookmark %s%s\n", where.c_str(), entry.title.c_str());

    const std::string added = CountOf(entry, "ADD_DATE");
    const std::string visited = CountOf(entry, "LAST_VISIT");
    const std::string modified = CountOf(entry, "LAST_MODIFIED");
    if (entry.kind == NetscapeEntry::kFolder) {
        BookHandler->AddFolder(entry.title, entry.level,
            { entry.description, added, visited, modified, {} }, NetscapeRootOf(entry));
        folders->push_back(entry.title);
    } else {
        BookHandler->AddBookmark(entry.url, entry.title, entry.level,
            { entry.description, added, visited, modified, entry.Attribute("SHORTCUTURL") });
    }
}

bool NetscapeHandler::Target(const char* path, std::string* destination)
{
    // Into the file a link names, not over the link; but not through a link
    // that another user planted in a folder anyone may write to.
    std::string link, linkTarget;
    if (const status_t status = ResolveFileStoreTarget(path, destination, &link, &linkTarget);
        status == B_NOT_ALLOWED) {
        Alert(FormatMessage("%s is a link to %s that another user made in a folder anyone "
                            "may write to; it is not followed and nothing is written.",
            link.c_str(), linkTarget.c_str()));
        return false;
    } else if (status != B_OK) {
        Alert(FormatMessage("An error occoured exporting %s:\n%s", path, strerror(status)));
        return false;
    }
    BEntry target(destination->c_str());
    if (target.InitCheck() == B_OK)
        *destination = target.Path();
    return true;
}

void NetscapeHandler::Alert(const char* text) const
{
    if (!previewing)
        ThrowError(text);
}

bool NetscapeHandler::Preview(const BPath& path, std::vector<ExportOutcome>* outcomes)
{
    previewing = true;
    std::string destination;
    std::vector<NetscapeEntry> existing;
    const bool read = Target(path.Path(), &destination) && ReadExisting(destination, &existing);
    previewing = false;
    if (!read)
        return false;
    merge = std::make_unique<NetscapeMerge>(BuildNetscapeTree(existing));
    BPath walked(path);
    exportRoot = walked.Path();
    PreviewExportDir(&walked, this, nullptr, outcomes);
    merge.reset();
    return true;
}

bool NetscapeHandler::Export(BPath* path)
{
    std::string destination;
    if (!Target(path->Path(), &destination))
        return false;

    // From the read of the file to its replace: another export of it waits here.
    const FileStoreLock lock(destination);
    if (lock.InitCheck() != B_OK) {
        ThrowError(FormatMessage("An error occoured exporting %s:\n%s", destination.c_str(),
            strerror(lock.InitCheck())));
        return false;
    }
    std::vector<NetscapeEntry> existing;
    if (!ReadExisting(destination, &existing))
        return false;
    merge = std::make_unique<NetscapeMerge>(BuildNetscapeTree(existing));
    exportRoot = path->Path();
    ExportDir(path, this);
    const std::string text = WriteNetscapeFile(merge->Root());
    merge.reset();

    const status_t status = ReplaceFileAtomically(destination, text);
    if (status != B_OK) {
        // The old file stays: what was to be added to it is not there.
        BookHandler->LoseWritten();
        ThrowError(FormatMessage(
            "An error occoured exporting %s:\n%s", destination.c_str(), strerror(status)));
        return false;
    }
    return true;
}

bool NetscapeHandler::ReadExisting(const std::string& path, std::vector<NetscapeEntry>* entries)
{
    // No file yet (or no folder for it, which the write then reports): nothing to merge.
    BEntry entry(path.c_str());
    if (entry.InitCheck() != B_OK || !entry.Exists())
        return true;
    parser = ParserState();
    if (!ReadFile(path.c_str()))
        return false;
    const std::string text = DecodeBookmarkBytes(parser.bytes);
    parser.bytes.clear();
    if (!NestedWithinLimit(text, path))
        return false;
    const bool bookmarks = ReadNetscapeEntries(text, entries);
    if (!bookmarks) {
        Alert(FormatMessage("%s is not a Netscape bookmark file.", path.c_str()));
        return false;
    }
    return true;
}
