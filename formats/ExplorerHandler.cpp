#include "ExplorerHandler.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <Directory.h>
#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <strmod.h>

namespace {

const char kUrlKey[] = "URL=";
constexpr size_t kUrlKeyLength = sizeof(kUrlKey) - 1;

bool IsUrlByte(char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// The URL as an import of the written file would give it back.
std::string UrlAsRead(const char* url)
{
    size_t length = 0;
    while (url[length] != '\0' && IsUrlByte(url[length]))
        length++;
    return std::string(url, length);
}

// "Title.url", then "Title (2).url", "Title (3).url", ...: how Windows names a second copy.
std::string ExplorerName(const std::string& base, uint32 index)
{
    return index == 0 ? base + ".url" : base + " (" + std::to_string(index + 1) + ").url";
}

}  // namespace

ExplorerHandler::ExplorerHandler()
    : file(nullptr)
    , directory(nullptr)
    , cursor(nullptr)
    , byteCount(0)
    , freeNames(ExplorerName)
{
    contentBuffer[0] = '\0';
    titleBuffer[0] = '\0';
    urlBuffer[0] = '\0';
    file = new BFile();
    directory = new BDirectory();
}

ExplorerHandler::~ExplorerHandler()
{
    delete file;
    delete directory;
}

bool ExplorerHandler::ImportBookmark(BPath* path, bool isDir, uint32 level)
{
    if (!isDir)
        return ImportFile(path->Path(), path->Leaf(), level);

    BookHandler->bookmarks.AddItem(
        new Bookmark("", path->Leaf(), "", "", "", "", "", true, level));
    BookHandler->dirCount++;
    return true;
}

bool ExplorerHandler::ImportFile(const char* path, const char* leaf, uint32 level)
{
    file->SetTo(path, B_READ_ONLY);
    const status_t status = file->InitCheck();
    if (status != B_OK) {
        ThrowError(FormatMessage("Error opening file %s:\n%s\n", path, strerror(status)));
        return true;
    }

    std::memset(contentBuffer, 0, sizeof(contentBuffer));
    std::memset(titleBuffer, 0, sizeof(titleBuffer));
    std::memset(urlBuffer, 0, sizeof(urlBuffer));
    byteCount = 0;
    cursor = nullptr;

    // The leaf name less its last four characters (".url" as a rule), or all of a shorter one.
    size_t titleLength = std::strlen(leaf);
    if (titleLength >= 4)
        titleLength -= 4;
    if (titleLength > sizeof(titleBuffer) - 1)
        titleLength = sizeof(titleBuffer) - 1;
    std::memcpy(titleBuffer, leaf, titleLength);

    byteCount = static_cast<int32>(file->Read(contentBuffer, sizeof(contentBuffer)));
    if (byteCount <= 0) {
        ThrowError(FormatMessage("Error reading Favorit \"%s\".", path));
        return false;
    }
    if (!TakeUrl())
        return true;
    file->Unset();

    BookHandler->bookmarks.AddItem(
        new Bookmark(urlBuffer, titleBuffer, " ", " ", " ", " ", " ", false, level));
    BookHandler->urlCount++;
    return true;
}

bool ExplorerHandler::TakeUrl()
{
    // Anywhere in the bytes read, NULs included: the data is not taken as text.
    char* key = static_cast<char*>(
        memmem(contentBuffer, static_cast<size_t>(byteCount), kUrlKey, kUrlKeyLength));
    if (key == nullptr)
        return false;
    char* const end = contentBuffer + byteCount;
    size_t length = 0;
    for (cursor = key + kUrlKeyLength;
         cursor < end && IsUrlByte(*cursor) && length < sizeof(urlBuffer) - 1; cursor++)
        urlBuffer[length++] = *cursor;
    urlBuffer[length] = '\0';
    return true;
}

bool ExplorerHandler::ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark)
{
    // Any length the file system accepts: it, not a buffer here, says what is too long.
    std::string adjusted = path->Path();
    for (char& byte : adjusted) {
        if (byte == '*')
            byte = '+';
    }

    if (!isDir) {
        ExportFile(adjusted, bookmark);
        return true;
    }
    const status_t status = directory->CreateDirectory(adjusted.c_str(), nullptr);
    if (status != B_OK && status != B_FILE_EXISTS) {
        ThrowError(FormatMessage("Error creating directory \"%s\":\n%s", adjusted.c_str(),
            strerror(status)));
    }
    return true;
}

void ExplorerHandler::ExportFile(const std::string& path, const Bookmark* bookmark)
{
    const FreeNames::Placement placement = freeNames.Place(path, UrlAsRead(bookmark->url),
        [this](const std::string& candidate) {
            return file->SetTo(candidate.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        },
        [this](const std::string& candidate, std::string* url) {
            return ReadExistingUrl(candidate, url);
        });

    if (placement.status != B_OK) {
        ThrowError(FormatMessage("An error occoured exporting %s:\n%s", placement.path.c_str(),
            strerror(placement.status)));
        return;
    }
    if (placement.sameBookmark) {
        printf("Updating bookmarks not yet supported.\nSkipping %s.", placement.path.c_str());
        return;
    }

    const int length = snprintf(contentBuffer, sizeof(contentBuffer),
        "[InternetShortcut]\t\nURL=%s\t\n", bookmark->url);
    byteCount = static_cast<int32>(file->Write(contentBuffer, static_cast<size_t>(length)));
    if (byteCount < length)
        ThrowError(FormatMessage("Error writing Favorit %s", placement.path.c_str()));
}

bool ExplorerHandler::ReadExistingUrl(const std::string& path, std::string* url)
{
    struct stat status;
    if (directory->GetStatFor(path.c_str(), &status) != B_OK || !S_ISREG(status.st_mode))
        return false;
    BFile existing(path.c_str(), B_READ_ONLY);
    if (existing.InitCheck() != B_OK)
        return false;
    byteCount = static_cast<int32>(existing.Read(contentBuffer, sizeof(contentBuffer)));
    if (byteCount <= 0 || !TakeUrl())
        return false;
    url->assign(urlBuffer);
    return true;
}

bool ExplorerHandler::Import(BPath* path)
{
    return ImportFolderTree(path);
}

bool ExplorerHandler::Export(BPath* path)
{
    return ExportFolderTree(path);
}
