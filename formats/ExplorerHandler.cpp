#include "ExplorerHandler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

#include <Directory.h>
#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>

namespace {

const char kUrlKey[] = "URL=";
constexpr size_t kUrlKeyLength = sizeof(kUrlKey) - 1;
// The "URL=" is looked for in the file's first kilobyte only.
constexpr size_t kHeadSize = 1024;
// A URL line longer than Chromium's limit for a URL is told and not taken:
// it is never cut, and a file of any size is never read whole.
constexpr size_t kMaxUrlSize = 2 * 1024 * 1024;

// The bytes that end a URL line, as the export writes it: the control bytes
// (TAB, CR, LF, NUL, ...) and DEL; any other byte, UTF-8 too, is the URL's.
bool IsUrlByte(char byte)
{
    const unsigned char value = static_cast<unsigned char>(byte);
    return value >= 0x20 && value != 0x7F;
}

// Room in a read for a usual URL, so that reading one allocates nothing.
constexpr size_t kUrlRoom = 160;

// What a Favorites file holds of its URL: its first read, and the whole
// value of the first "URL=" line found in the first kilobyte, kept in the
// line's own room when it fits. Filled in place: `url` points into it.
struct UrlLine {
    UrlLine() = default;
    UrlLine(const UrlLine&) = delete;
    UrlLine& operator=(const UrlLine&) = delete;

    ssize_t byteCount = 0;  // of the first read: 0 or less for an empty or unreadable file
    bool found = false;
    bool tooLong = false;
    status_t failure = B_OK;  // a read of the rest of the line that failed
    std::string_view url;     // in room or longUrl
    std::string longUrl;
    char room[kUrlRoom];
};

void ReadUrlLine(BFile* file, UrlLine* line)
{
    char head[kHeadSize];
    line->byteCount = file->Read(head, sizeof(head));
    if (line->byteCount <= 0)
        return;
    const size_t headSize = static_cast<size_t>(line->byteCount);
    // Anywhere in the bytes read, NULs included: the data is not taken as text.
    const char* key = static_cast<const char*>(memmem(head, headSize, kUrlKey, kUrlKeyLength));
    if (key == nullptr)
        return;
    line->found = true;
    const size_t start = static_cast<size_t>(key - head) + kUrlKeyLength;
    size_t end = start;
    while (end < headSize && IsUrlByte(head[end]))
        end++;
    if (end < headSize) {
        // The line ends in the first read, as nearly every one does.
        const size_t length = end - start;
        if (length <= sizeof(line->room)) {
            std::memcpy(line->room, head + start, length);
            line->url = std::string_view(line->room, length);
        } else {
            line->longUrl.assign(head + start, length);
            line->url = line->longUrl;
        }
        return;
    }
    // The line goes on past what was read: read on, doubling, until it ends.
    std::string data(head, headSize);
    while (end - start <= kMaxUrlSize) {
        const size_t had = data.size();
        data.resize(had * 2);
        const ssize_t count = file->Read(data.data() + had, had);
        if (count < 0) {
            line->failure = static_cast<status_t>(-count);
            return;
        }
        data.resize(had + static_cast<size_t>(count));
        if (count == 0)
            break;
        while (end < data.size() && IsUrlByte(data[end]))
            end++;
        if (end < data.size())
            break;
    }
    if (end - start > kMaxUrlSize) {
        line->tooLong = true;
        return;
    }
    line->longUrl.assign(data, start, end - start);
    line->url = line->longUrl;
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

// What a Favorites file gave, or why it could not be opened.
struct ContentRead : BookmarkRead {
    UrlLine line;
};

// A read is one recycled block.
static_assert(sizeof(ContentRead) <= RecycledBlocks::kBlockSize);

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
        ReadUrlLine(&file, &read->line);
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
    const std::string_view title(leaf, titleLength);

    const UrlLine& line = file.line;
    if (line.byteCount <= 0) {
        BookHandler->PassOver(PassedOver::Unreadable);
        ThrowError(FormatMessage("Error reading Favorit \"%s\".", path->Path()));
        return false;
    }
    if (!line.found) {
        BookHandler->PassOver(
            IsUrlFileName(leaf) ? PassedOver::NoUrlLine : PassedOver::NotABookmark);
        return true;
    }
    if (line.failure != B_OK) {
        BookHandler->PassOver(PassedOver::Unreadable);
        ThrowError(FormatMessage(
            "Error reading Favorit \"%s\":\n%s", path->Path(), strerror(line.failure)));
        return true;
    }
    if (line.tooLong) {
        BookHandler->PassOver(PassedOver::Refused);
        ThrowError(FormatMessage(
            "The URL of Favorit \"%s\" is longer than 2 MiB; it is not read.", path->Path()));
        return true;
    }

    BookHandler->AddBookmark(line.url, title, level, { " ", " ", " ", " ", " " });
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
    // The exact value of its "URL=" line, read whole.
    UrlLine line;
    ReadUrlLine(&existing, &line);
    if (!line.found || line.tooLong || line.failure != B_OK)
        return false;
    url->assign(line.url);
    return true;
}
