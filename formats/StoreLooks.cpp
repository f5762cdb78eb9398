#include "StoreLooks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <sys/stat.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <StorageDefs.h>
#include <TypeConstants.h>

#include "NetscapeHandler.h"
#include "netscape/NetscapeCharset.h"

namespace {

// How much of a file is looked at: whole files up to this size, the start of longer ones.
constexpr size_t kLookBytes = 1024 * 1024;
// How many entries of a folder tree are looked at before it is given the benefit of the doubt.
constexpr int kLookEntries = 4000;

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Refuse(std::string* reason, std::string text)
{
    if (reason != nullptr)
        *reason = std::move(text);
    return false;
}

// The regular, readable file at path, opened; false with the reason otherwise.
bool OpenRegularFile(const char* path, BFile* file, off_t* size, std::string* reason)
{
    struct stat kind;
    if (stat(path, &kind) != 0)
        return Refuse(reason, std::string("it cannot be found: ") + strerror(errno));
    if (S_ISDIR(kind.st_mode))
        return Refuse(reason, "it is a folder, not a file");
    if (!S_ISREG(kind.st_mode))
        return Refuse(reason, "it is not a regular file");
    file->SetTo(path, B_READ_ONLY);
    status_t status = file->InitCheck();
    if (status == B_OK)
        status = file->GetSize(size);
    if (status != B_OK)
        return Refuse(reason, std::string("it cannot be read: ") + strerror(status));
    return true;
}

using FileTest = std::function<bool(const BDirectory& folder, const char* name)>;

// Walks the folder tree at path breadth first, real folders only (a link to
// a folder is not followed), until `isBookmark` accepts a regular file.
// Gives the benefit of the doubt where the look stops early.
bool FolderHolds(
    const char* path, const FileTest& isBookmark, const char* what, std::string* reason)
{
    BEntry top(path, true);
    if (top.InitCheck() != B_OK || !top.Exists())
        return Refuse(reason, "it cannot be found");
    if (!top.IsDirectory())
        return Refuse(reason, "it is a file, not a folder");

    std::deque<std::string> folders { path };
    int looked = 0;
    bool unsure = false;
    while (!folders.empty()) {
        const std::string folderPath = folders.front();
        folders.pop_front();
        BDirectory folder(folderPath.c_str());
        if (folder.InitCheck() != B_OK) {
            if (folderPath == path)
                return Refuse(
                    reason, std::string("it cannot be read: ") + strerror(folder.InitCheck()));
            unsure = true;
            continue;
        }
        BEntry entry;
        while (folder.GetNextEntry(&entry, false) == B_OK) {
            if (++looked > kLookEntries)
                return true;
            char name[B_FILE_NAME_LENGTH];
            if (entry.GetName(name) != B_OK)
                continue;
            if (entry.IsSymLink()) {
                // What a link leads to is the import's to find out.
                unsure = true;
            } else if (entry.IsDirectory()) {
                folders.push_back(folderPath + "/" + name);
            } else if (entry.IsFile() && isBookmark(folder, name)) {
                return true;
            }
        }
    }
    if (unsure)
        return true;
    return Refuse(reason, std::string("it holds no ") + what);
}

// The first `limit` bytes of the regular file at path; false with the reason.
bool ReadStart(const char* path, size_t limit, std::string* bytes, std::string* reason)
{
    BFile file;
    off_t size = 0;
    if (!OpenRegularFile(path, &file, &size, reason))
        return false;
    if (size == 0)
        return Refuse(reason, "it is empty");
    bytes->assign(std::min<size_t>(static_cast<size_t>(size), limit), '\0');
    const ssize_t count = file.Read(bytes->data(), bytes->size());
    if (count < 0)
        return Refuse(
            reason, std::string("it cannot be read: ") + strerror(static_cast<int>(-count)));
    bytes->resize(static_cast<size_t>(count));
    return true;
}

// True when the folder at path holds an entry of one of the names.
bool FolderHasOneOf(const char* path, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (BEntry((std::string(path) + "/" + name).c_str()).Exists())
            return true;
    }
    return false;
}

}  // namespace

bool looks_like_hotlist_file(const char* path, std::string* reason)
{
    std::string bytes;
    if (!ReadStart(path, 64, &bytes, reason))
        return false;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    if (bytes.rfind("Opera Hotlist version", 0) == 0)
        return true;
    return Refuse(reason, "it is not an Opera hotlist (it does not begin with \"Opera Hotlist\")");
}

bool looks_like_xbel_file(const char* path, std::string* reason)
{
    std::string bytes;
    if (!ReadStart(path, 64 * 1024, &bytes, reason))
        return false;
    // Decoded first: an XBEL file may be in UTF-16.
    if (DecodeBookmarkBytes(bytes).find("<xbel") != std::string::npos)
        return true;
    return Refuse(reason, "it is not an XBEL file (it holds no <xbel> element)");
}

bool looks_like_firefox_profile(const char* path, std::string* reason)
{
    BEntry entry(path, true);
    if (entry.InitCheck() == B_OK && entry.IsDirectory()) {
        if (FolderHasOneOf(path, { "places.sqlite" }))
            return true;
        return Refuse(reason, "it is no Firefox profile (it holds no places.sqlite)");
    }
    std::string bytes;
    if (!ReadStart(path, 16, &bytes, reason))
        return false;
    if (bytes == std::string("SQLite format 3\0", 16))
        return true;
    return Refuse(reason, "it is not a Firefox bookmark database (no SQLite file)");
}

bool looks_like_chromium_profile(const char* path, std::string* reason)
{
    BEntry entry(path, true);
    if (entry.InitCheck() == B_OK && entry.IsDirectory()) {
        if (FolderHasOneOf(path, { "Bookmarks", "Local State", "Default/Bookmarks" }))
            return true;
        return Refuse(reason, "it is no Chromium profile (it holds no Bookmarks file)");
    }
    std::string bytes;
    if (!ReadStart(path, 4096, &bytes, reason))
        return false;
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && bytes[first] == '{')
        return true;
    return Refuse(reason, "it is not a Chromium Bookmarks file (it does not begin as JSON does)");
}

namespace {

}  // namespace

bool looks_like_netscape_file(const char* path, std::string* reason)
{
    BFile file;
    off_t size = 0;
    if (!OpenRegularFile(path, &file, &size, reason))
        return false;
    if (size == 0)
        return Refuse(reason, "it is empty");
    if (size > NetscapeHandler::kMaxFileSize)
        return Refuse(reason, "it is larger than 64 MiB, too large for a bookmark file");
    std::string bytes(std::min<size_t>(static_cast<size_t>(size), kLookBytes), '\0');
    const ssize_t count = file.Read(bytes.data(), bytes.size());
    if (count < 0)
        return Refuse(
            reason, std::string("it cannot be read: ") + strerror(static_cast<int>(-count)));
    bytes.resize(static_cast<size_t>(count));
    const bool whole = static_cast<off_t>(bytes.size()) >= size;
    // Decoded as the import decodes it: a UTF-16 or UTF-7 file shows its tags only then.
    const std::string text = Lowered(DecodeBookmarkBytes(bytes));
    if (text.find("netscape-bookmark-file-1") != std::string::npos
        || text.find("<dt") != std::string::npos)
        return true;
    // Entries may come after a long start; only a start without any tag tells.
    if (!whole && text.find('<') != std::string::npos)
        return true;
    return Refuse(reason, "it is not a bookmark file (it holds no bookmark entries)");
}

bool looks_like_favorites_folder(const char* path, std::string* reason)
{
    return FolderHolds(
        path,
        [](const BDirectory&, const char* name) {
            const size_t length = std::strlen(name);
            return length > 4 && strcasecmp(name + length - 4, ".url") == 0;
        },
        "Favorites (.url files)", reason);
}

bool looks_like_netpositive_folder(const char* path, std::string* reason)
{
    return FolderHolds(
        path,
        [](const BDirectory& folder, const char* name) {
            BNode node(&folder, name);
            if (node.InitCheck() != B_OK)
                return false;
            char type[64] = {};
            const ssize_t length
                = node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, sizeof(type) - 1);
            if (length > 0 && std::strcmp(type, "application/x-vnd.Be-bookmark") == 0)
                return true;
            char url[8];
            return node.ReadAttr("META:url", B_STRING_TYPE, 0, url, sizeof(url)) >= 0;
        },
        "bookmark files (files with a META:url attribute)", reason);
}
