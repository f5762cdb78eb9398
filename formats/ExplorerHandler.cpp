#include "ExplorerHandler.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include <Directory.h>
#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <FieldText.h>

namespace {

const char kUrlKey[] = "URL=";
constexpr size_t kUrlKeyLength = sizeof(kUrlKey) - 1;

bool IsUrlByte(char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// The URL as the written file holds it: on one line whatever it holds, with
// the bytes that would end or break the line (below 0x20, and 0x7F)
// percent-encoded, as browsers do.
std::string UrlAsWritten(const char* url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string written;
    for (const char* at = url; *at != '\0'; at++) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == 0x7F) {
            written += '%';
            written += kHex[byte >> 4];
            written += kHex[byte & 0x0F];
        } else {
            written += static_cast<char>(byte);
        }
    }
    return written;
}

// "Title.url", then "Title (2).url", "Title (3).url", ...: how Windows names a second copy.
std::string ExplorerName(const std::string& base, uint32 index)
{
    return index == 0 ? base + ".url" : base + " (" + std::to_string(index + 1) + ").url";
}

// The same for a folder: "News", then "News (2)", ...
std::string ExplorerFolderName(const std::string& base, uint32 index)
{
    return index == 0 ? base : base + " (" + std::to_string(index + 1) + ")";
}

// The first bytes of a Favorites file, or why it could not be opened.
struct ContentRead : BookmarkRead {
    status_t openStatus = B_OK;
    ssize_t byteCount = 0;
    char content[1024];
};

// Copies the URL after the first "URL=" among the byteCount bytes of content
// into url, which holds urlSize bytes; false when there is none.
bool TakeUrl(const char* content, size_t byteCount, char* url, size_t urlSize)
{
    // Anywhere in the bytes read, NULs included: the data is not taken as text.
    const char* key = static_cast<const char*>(memmem(content, byteCount, kUrlKey, kUrlKeyLength));
    if (key == nullptr)
        return false;
    const char* const end = content + byteCount;
    size_t length = 0;
    for (const char* cursor = key + kUrlKeyLength;
         cursor < end && IsUrlByte(*cursor) && length < urlSize - 1; cursor++)
        url[length++] = *cursor;
    url[length] = '\0';
    return true;
}

// A name ending in ".url", as Favorites files are named, in any case.
bool IsUrlFileName(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".url") == 0;
}

}  // namespace

ExplorerHandler::ExplorerHandler()
    : FolderTreeHandler(ExplorerName, ExplorerFolderName, UrlAsWritten)
{
}

std::unique_ptr<BookmarkRead> ExplorerHandler::ReadBookmark(
    const BDirectory* folder, const char* name, const char* path) const
{
    auto read = std::make_unique<ContentRead>();
    BFile file;
    if (folder != nullptr)
        file.SetTo(folder, name, B_READ_ONLY);
    else
        file.SetTo(path, B_READ_ONLY);
    read->openStatus = file.InitCheck();
    if (read->openStatus == B_OK)
        read->byteCount = file.Read(read->content, sizeof(read->content));
    return read;
}

bool ExplorerHandler::TakeBookmark(BPath* path, uint32 level, BookmarkRead& read)
{
    const ContentRead& file = static_cast<const ContentRead&>(read);
    if (file.openStatus != B_OK) {
        BookHandler->PassOver(PassedOver::Unreadable);
        ThrowError(
            FormatMessage("Error opening file %s:\n%s\n", path->Path(), strerror(file.openStatus)));
        return true;
    }

    // The leaf name less its last four characters (".url" as a rule), or all of a shorter one.
    const char* leaf = path->Leaf();
    size_t titleLength = std::strlen(leaf);
    if (titleLength >= 4)
        titleLength -= 4;
    const std::string title(leaf, titleLength);
    char titleText[sizeof(Bookmark::title)] = {};
    set_field_text(titleText, title.c_str());

    if (file.byteCount <= 0) {
        BookHandler->PassOver(PassedOver::Unreadable);
        ThrowError(FormatMessage("Error reading Favorit \"%s\".", path->Path()));
        return false;
    }
    char url[sizeof(Bookmark::url)] = {};
    if (!TakeUrl(file.content, static_cast<size_t>(file.byteCount), url, sizeof(url))) {
        BookHandler->PassOver(
            IsUrlFileName(leaf) ? PassedOver::NoUrlLine : PassedOver::NotABookmark);
        return true;
    }

    BookHandler->AddBookmark(url, titleText, level, { " ", " ", " ", " ", " " });
    return true;
}

void ExplorerHandler::NameExportEntry(BPath* path) const
{
    // Only in the names made below the destination: the folder the user chose keeps its own.
    if (std::strchr(path->Leaf(), '*') != nullptr) {
        std::string name = path->Leaf();
        for (char& byte : name) {
            if (byte == '*')
                byte = '+';
        }
        path->GetParent(path);
        path->Append(name.c_str(), false);
    }
}

status_t ExplorerHandler::WriteContent(BFile* file, const Bookmark& bookmark) const
{
    const std::string content = "[InternetShortcut]\t\nURL=" + UrlAsWritten(bookmark.url) + "\t\n";
    const ssize_t byteCount = file->Write(content.data(), content.size());
    if (byteCount < static_cast<ssize_t>(content.size()))
        return byteCount < 0 ? static_cast<status_t>(-byteCount) : B_ERROR;
    return B_OK;
}

ExportOutcome ExplorerHandler::WriteFailed(
    WriteFailure failure, const char* path, status_t status) const
{
    switch (failure) {
    case WriteFailure::NoFolder:
        return Outcome(ExportOutcome::Tell::Alert, "An error occoured exporting %s.url:\n%s", path,
            strerror(status));
    case WriteFailure::NotWritten:
        return Outcome(
            ExportOutcome::Tell::Alert, "Error writing Favorit %s:\n%s", path, strerror(status));
    case WriteFailure::NotCreated:
        break;
    }
    return Outcome(
        ExportOutcome::Tell::Alert, "An error occoured exporting %s:\n%s", path, strerror(status));
}

bool ExplorerHandler::ReadExistingUrl(
    const BDirectory* folder, const std::string& name, std::string* url) const
{
    // Opened without following a link or waiting on a FIFO; only a plain file is a Favorite.
    BFile existing(folder, name.c_str(), B_READ_ONLY);
    if (existing.InitCheck() != B_OK)
        return false;
    // Room for the longest line an export writes: every byte of a URL percent-encoded.
    std::string data(64 + 3 * sizeof(Bookmark::url), '\0');
    const ssize_t length = existing.Read(data.data(), data.size());
    if (length <= 0)
        return false;
    data.resize(static_cast<size_t>(length));
    const size_t key = data.find(kUrlKey);
    if (key == std::string::npos)
        return false;
    // The exact value of the line: up to the byte that ends it.
    size_t end = key + kUrlKeyLength;
    while (end < data.size() && static_cast<unsigned char>(data[end]) >= 0x20 && data[end] != 0x7F)
        end++;
    url->assign(data, key + kUrlKeyLength, end - key - kUrlKeyLength);
    return true;
}
