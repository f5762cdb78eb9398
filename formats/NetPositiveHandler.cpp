#include "NetPositiveHandler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <FieldText.h>
#include <FolderWalks.h>

namespace {

// Attribute values never hold more than this; a longer text loses its NUL.
constexpr size_t kMaxValue = 255;
// The longest UTF-8 character: read this much beyond a cut to see where it falls.
constexpr size_t kCharacterSlack = 3;

const char kBookmarkType[] = "application/x-vnd.Be-bookmark";
const char kPreferredApp[] = "application/x-vnd.Be-NPOS";

// The bytes of the value written for text: the text and its NUL, or a cut
// of at most kMaxValue bytes without one.
size_t ValueLength(const char* text)
{
    const size_t length = std::strlen(text);
    if (length < kMaxValue)
        return length + 1;
    return field_cut_length(text, kMaxValue);
}

// The URL exactly as the written attribute holds it, up to its first NUL.
std::string UrlAsWritten(const char* url)
{
    const size_t length = ValueLength(url);
    return std::string(url, strnlen(url, length));
}

// "Title", then "Title 1", "Title 2", ...: how the system's browser names a clashing bookmark.
std::string NetPositiveName(const std::string& base, uint32 index)
{
    return index == 0 ? base : base + " " + std::to_string(index);
}

// The text of an attribute that exists, up to its first NUL, or false when
// it is missing. At most `limit` bytes are read.
bool ReadText(BNode* node, const char* name, size_t limit, std::string* text)
{
    std::string value(limit, '\0');
    const ssize_t length = node->ReadAttr(name, B_STRING_TYPE, 0, value.data(), limit);
    if (length < 0)
        return false;
    value.resize(strnlen(value.data(), static_cast<size_t>(length)));
    *text = std::move(value);
    return true;
}

// Gives the entry that the export walk's path ends in its actual name.
void Rename(BPath* path, const std::string& name)
{
    path->GetParent(path);
    path->Append(name.c_str(), false);
}

}  // namespace

NetPositiveHandler::NetPositiveHandler() = default;

NetPositiveHandler::~NetPositiveHandler() = default;

namespace {

// The two attributes of a NetPositive bookmark file, as far as they are there.
struct AttributesRead : BookmarkRead {
    bool hasUrl = false;
    std::string url;
    bool hasTitle = false;
    std::string title;
};

}  // namespace

bool NetPositiveHandler::ImportBookmark(BPath* path, bool isDir, uint32 level)
{
    if (isDir) {
        Bookmark* bookmark = new Bookmark("", path->Leaf(), "", "", "", "", "", true, level);
        BookHandler->bookmarks.AddItem(bookmark);
        BookHandler->dirCount++;
        return true;
    }
    // Through the folder the walk holds open, and never through a link swapped in meanwhile.
    const ImportWalkEntry entry = import_walk_entry();
    const std::unique_ptr<BookmarkRead> read = ReadBookmark(entry.folder, entry.name, path->Path());
    return TakeBookmark(path, level, *read);
}

std::unique_ptr<BookmarkRead> NetPositiveHandler::ReadBookmark(
    const BDirectory* folder, const char* name, const char* path) const
{
    BNode file;
    if (folder != nullptr)
        file.SetTo(folder, name);
    else
        file.SetTo(path);
    // A node that cannot be opened makes the reads fail: the leaf name stays as the title.
    auto read = std::make_unique<AttributesRead>();
    read->hasUrl = ReadText(&file, "META:url", kMaxValue + kCharacterSlack, &read->url);
    read->hasTitle = ReadText(
        &file, "META:title", sizeof(Bookmark::title) - 1 + kCharacterSlack, &read->title);
    return read;
}

bool NetPositiveHandler::TakeBookmark(BPath* path, uint32 level, BookmarkRead& read)
{
    const AttributesRead& attributes = static_cast<const AttributesRead&>(read);
    Bookmark* bookmark = new Bookmark("", path->Leaf(), "", "", "", "", "", false, level);
    if (attributes.hasUrl)
        set_field_text(bookmark->url, kMaxValue + 1, attributes.url.c_str());
    // The attribute's own value, or the file's name only when there is none.
    if (attributes.hasTitle)
        set_field_text(bookmark->title, attributes.title.c_str());

    BookHandler->bookmarks.AddItem(bookmark);
    BookHandler->urlCount++;
    printf("Adding Net+-Bookmark in %s:\nUrl=%s\ntitle=%s", path->Path(), bookmark->url,
        bookmark->title);
    return true;
}

bool NetPositiveHandler::ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark)
{
    const ExportWalkTarget target = export_walk_target();
    if (isDir) {
        std::unique_ptr<BDirectory> made;
        Tell(MakeFolder(target.folder, target.failure, path, &made));
        BDirectory* folder = made.release();
        export_walk_enter(folder, folder != nullptr ? B_OK : B_ENTRY_NOT_FOUND);
    } else {
        Tell(WriteBookmark(target.folder, target.failure, *path, *bookmark, target.names));
    }
    return true;
}

std::unique_ptr<ExportFolderNames> NetPositiveHandler::NewFolderNames() const
{
    return std::make_unique<FreeNames>(NetPositiveName);
}

ExportOutcome NetPositiveHandler::MakeFolder(
    BDirectory* parent, status_t parentFailure, BPath* path, std::unique_ptr<BDirectory>* made)
{
    const status_t status = parent != nullptr
        ? MakeFolderUnderFreeName(parent, path, NetPositiveName, made)
        : parentFailure;
    if (status == B_OK)
        return {};
    return Outcome(ExportOutcome::Tell::Alert, "Error creating directory \"%s\":\n%s", path->Path(),
        strerror(status));
}

ExportOutcome NetPositiveHandler::WriteBookmark(BDirectory* folder, status_t folderFailure,
    const BPath& path, const Bookmark& bookmark, ExportFolderNames* names) const
{
    if (folder == nullptr) {
        return Outcome(ExportOutcome::Tell::Alert, "Bookmark \"%s\" could not be created:\n%s",
            path.Path(), strerror(folderFailure));
    }

    // The bookmark is made whole without a name, then named: under its name
    // there is never a file with only some of its attributes.
    BFile file;
    bool made = false;
    status_t writeFailure = B_OK;
    const FreeNames::Placement placement = static_cast<FreeNames*>(names)->Place(
        path.Leaf(), UrlAsWritten(bookmark.url),
        [&](const std::string& candidate) -> status_t {
            if (!made) {
                // A name that is taken counts before a folder that refuses new files.
                if (status_t status = file.SetToUnnamed(folder); status != B_OK) {
                    struct stat taken;
                    return folder->GetStatFor(candidate.c_str(), &taken) == B_OK ? B_FILE_EXISTS
                                                                                 : status;
                }
                writeFailure = WriteAttributes(&file, bookmark);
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
    auto shown = [&] {
        BPath named(path);
        Rename(&named, placement.path);
        return std::string(named.Path());
    };

    if (writeFailure != B_OK) {
        return Outcome(ExportOutcome::Tell::Alert, "Bookmark \"%s\" could not be written:\n%s",
            shown().c_str(), strerror(writeFailure));
    }
    status_t status = placement.status;
    // The same bookmark is there already: its own file has its attributes
    // rewritten, reached through the folder without following a link.
    if (status == B_OK && placement.sameBookmark) {
        status = file.SetTo(folder, placement.path.c_str(), B_READ_WRITE);
        if (status == B_OK) {
            const status_t failure = WriteAttributes(&file, bookmark);
            if (failure != B_OK) {
                return Outcome(ExportOutcome::Tell::Alert,
                    "Bookmark \"%s\" could not be written:\n%s", shown().c_str(),
                    strerror(failure));
            }
            return {};
        }
    }
    if (status != B_OK) {
        return Outcome(ExportOutcome::Tell::Alert, "Bookmark \"%s\" could not be created:\n%s",
            shown().c_str(), strerror(status));
    }
    return {};
}

status_t NetPositiveHandler::WriteAttributes(BFile* file, const Bookmark& bookmark)
{
    struct Attribute {
        const char* name;
        const char* text;
    };
    const Attribute attributes[] = {
        { "BEOS:TYPE", kBookmarkType },
        { "BEOS:PREF_APP", kPreferredApp },
        { "META:url", bookmark.url },
        { "META:title", bookmark.title },
    };

    // Written through the open file: the same node, with no second open by
    // its path and no detour through /proc for each value.
    status_t failure = file->InitCheck();
    if (failure != B_OK)
        return failure;
    for (const Attribute& attribute : attributes) {
        const size_t length = ValueLength(attribute.text);
        const ssize_t written
            = file->WriteAttr(attribute.name, B_STRING_TYPE, 0, attribute.text, length);
        if (written < 0)
            return static_cast<status_t>(-written);
        if (static_cast<size_t>(written) != length)
            return B_ERROR;
    }
    return B_OK;
}

bool NetPositiveHandler::ReadExistingUrl(
    const BDirectory* folder, const std::string& name, std::string* url)
{
    // Opened without following a link, and a bookmark only if it is a plain file.
    BNode existing(folder, name.c_str());
    BNode* node = &existing;
    struct stat status;
    if (node->GetStat(&status) != B_OK || !S_ISREG(status.st_mode))
        return false;
    // The whole stored value: only an identical URL is the same bookmark.
    attr_info info;
    if (node->GetAttrInfo("META:url", &info) != B_OK)
        return false;
    return ReadText(node, "META:url", static_cast<size_t>(info.size), url);
}

bool NetPositiveHandler::Import(BPath* path)
{
    return ImportFolderTree(path);
}

bool NetPositiveHandler::Export(BPath* path)
{
    return ExportFolderTree(path);
}
