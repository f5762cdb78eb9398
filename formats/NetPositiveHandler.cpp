#include "NetPositiveHandler.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>

namespace {

// Attribute values never hold more than this; a longer text loses its NUL.
constexpr size_t kMaxValue = 255;
// "META:title" is read no further than the title field can hold in front of its NUL.
constexpr size_t kMaxTitleRead = sizeof(Bookmark::title) - 1;

const char kBookmarkType[] = "application/x-vnd.Be-bookmark";
const char kPreferredApp[] = "application/x-vnd.Be-NPOS";

size_t ValueLength(const char* text)
{
    const size_t length = std::strlen(text) + 1;
    return length < kMaxValue ? length : kMaxValue;
}

// The URL as an import of the written attribute would give it back.
std::string UrlAsRead(const char* url)
{
    return std::string(url, strnlen(url, kMaxValue));
}

// "Title", then "Title 1", "Title 2", ...: how the system's browser names a clashing bookmark.
std::string NetPositiveName(const std::string& base, uint32 index)
{
    return index == 0 ? base : base + " " + std::to_string(index);
}

}  // namespace

NetPositiveHandler::NetPositiveHandler()
    : file(nullptr)
    , directory(nullptr)
    , node(nullptr)
    , freeNames(NetPositiveName)
{
    directory = new BDirectory();
    file = new BFile();
    node = new BNode();
}

NetPositiveHandler::~NetPositiveHandler()
{
    delete directory;
    delete file;
    delete node;
}

bool NetPositiveHandler::ImportBookmark(BPath* path, bool isDir, uint32 level)
{
    Bookmark* bookmark = new Bookmark("", path->Leaf(), "", "", "", "", "", isDir, level);
    if (isDir) {
        BookHandler->bookmarks.AddItem(bookmark);
        BookHandler->dirCount++;
        return true;
    }

    // A node that cannot be opened makes the reads fail: the leaf name stays as the title.
    node->SetTo(path->Path());
    // The record's fields are zero beyond their text, so raw bytes read over
    // their start stay terminated.
    node->ReadAttr("META:url", B_STRING_TYPE, 0, bookmark->url, kMaxValue);
    node->ReadAttr("META:title", B_STRING_TYPE, 0, bookmark->title, kMaxTitleRead);
    bookmark->title[sizeof(bookmark->title) - 1] = '\0';

    BookHandler->bookmarks.AddItem(bookmark);
    BookHandler->urlCount++;
    printf("Adding Net+-Bookmark in %s:\nUrl=%s\ntitle=%s", path->Path(), bookmark->url,
        bookmark->title);
    return true;
}

bool NetPositiveHandler::ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark)
{
    if (isDir)
        ExportFolder(path->Path());
    else
        ExportFile(path->Path(), bookmark);
    return true;
}

void NetPositiveHandler::ExportFolder(const char* path)
{
    const status_t status = directory->CreateDirectory(path, nullptr);
    if (status != B_OK && status != B_FILE_EXISTS) {
        ThrowError(FormatMessage("Error creating directory \"%s\":\n%s", path, strerror(status)));
    }
}

void NetPositiveHandler::ExportFile(const char* path, const Bookmark* bookmark)
{
    const FreeNames::Placement placement = freeNames.Place(path, UrlAsRead(bookmark->url),
        [this](const std::string& candidate) {
            return directory->CreateFile(candidate.c_str(), file, true);
        },
        [this](const std::string& candidate, std::string* url) {
            return ReadExistingUrl(candidate, url);
        });

    status_t status = placement.status;
    // The same bookmark is there already: its file is reused and its attributes rewritten.
    if (status == B_OK && placement.sameBookmark)
        status = directory->CreateFile(placement.path.c_str(), file, false);
    if (status != B_OK) {
        ThrowError(FormatMessage("Bookmark \"%s\" could not be created:\n%s",
            placement.path.c_str(), strerror(status)));
        return;
    }
    WriteAttributes(placement.path.c_str(), bookmark);
}

void NetPositiveHandler::WriteAttributes(const char* path, const Bookmark* bookmark)
{
    struct Attribute {
        const char* name;
        const char* text;
    };
    const Attribute attributes[] = {
        { "BEOS:TYPE", kBookmarkType },
        { "BEOS:PREF_APP", kPreferredApp },
        { "META:url", bookmark->url },
        { "META:title", bookmark->title },
    };

    // Written through the file just created or reused: the same node, with
    // no second open by its path and no detour through /proc for each value.
    status_t failure = file->InitCheck();
    if (failure == B_OK) {
        for (const Attribute& attribute : attributes) {
            const size_t length = ValueLength(attribute.text);
            const ssize_t written
                = file->WriteAttr(attribute.name, B_STRING_TYPE, 0, attribute.text, length);
            if (written < 0 && failure == B_OK)
                failure = static_cast<status_t>(-written);
            else if (written >= 0 && static_cast<size_t>(written) != length && failure == B_OK)
                failure = B_ERROR;
        }
    }
    if (failure != B_OK) {
        ThrowError(FormatMessage("Bookmark \"%s\" could not be written:\n%s", path,
            strerror(failure)));
    }
}

bool NetPositiveHandler::ReadExistingUrl(const std::string& path, std::string* url)
{
    struct stat status;
    if (directory->GetStatFor(path.c_str(), &status) != B_OK || !S_ISREG(status.st_mode))
        return false;
    BNode existing(path.c_str());
    char value[kMaxValue];
    const ssize_t length = existing.ReadAttr("META:url", B_STRING_TYPE, 0, value, sizeof(value));
    if (length < 0)
        return false;
    url->assign(value, strnlen(value, static_cast<size_t>(length)));
    return true;
}

bool NetPositiveHandler::Import(BPath* path)
{
    return ImportFolderTree(path);
}

bool NetPositiveHandler::Export(BPath* path)
{
    return ExportFolderTree(path);
}
