#include "ExplorerHandler.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <Directory.h>
#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <FieldText.h>
#include <FolderWalks.h>
#include <strmod.h>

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

// Where `name` goes in the folder that the walk's path ends in.
std::string Beside(const BPath* path, const std::string& name)
{
    BPath parent;
    path->GetParent(&parent);
    return std::string(parent.Path()) + (std::strcmp(parent.Path(), "/") == 0 ? "" : "/") + name;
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
    // Through the folder the walk holds open: no link followed, no FIFO waited on.
    const ImportWalkEntry entry = import_walk_entry();
    if (entry.folder != nullptr)
        file->SetTo(entry.folder, entry.name, B_READ_ONLY);
    else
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
    const std::string title(leaf, titleLength);
    set_field_text(titleBuffer, title.c_str());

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

    if (isDir)
        ExportFolder(path);
    else
        ExportFile(path, bookmark);
    return true;
}

void ExplorerHandler::ExportFolder(BPath* path)
{
    const ExportWalkTarget target = export_walk_target();
    status_t status = target.failure;
    if (target.folder != nullptr) {
        const std::string base = path->Leaf();
        // An entry of that name is reused only when it is a real folder; a
        // file or a link moves the folder on to the next free name.
        for (uint32 index = 0;; index++) {
            const std::string name = ExplorerFolderName(base, index);
            BDirectory* made = new BDirectory();
            status = target.folder->CreateDirectory(name.c_str(), made);
            if (status == B_FILE_EXISTS) {
                status = made->SetTo(target.folder, name.c_str());
                // A folder written before may hold what a killed export left.
                if (status == B_OK)
                    made->RemoveUnpublished();
            }
            if (status == B_OK) {
                if (index > 0) {
                    path->GetParent(path);
                    path->Append(name.c_str(), false);
                }
                export_walk_enter(made, B_OK);
                return;
            }
            delete made;
            if (status != B_NOT_A_DIRECTORY && status != B_LINK_LIMIT)
                break;
        }
    }
    ThrowError(FormatMessage("Error creating directory \"%s\":\n%s", path->Path(),
        strerror(status)));
    export_walk_enter(nullptr, status);
}

void ExplorerHandler::ExportFile(BPath* path, const Bookmark* bookmark)
{
    const ExportWalkTarget target = export_walk_target();
    if (target.folder == nullptr) {
        ThrowError(FormatMessage("An error occoured exporting %s.url:\n%s", path->Path(),
            strerror(target.failure)));
        return;
    }
    BDirectory* folder = target.folder;
    const std::string url = UrlAsWritten(bookmark->url);
    const std::string content = "[InternetShortcut]\t\nURL=" + url + "\t\n";

    // Written whole without a name, then named: under its name there is never
    // a Favorites file with only part of its content.
    bool made = false;
    bool writeFailed = false;
    const FreeNames::Placement placement = freeNames.Place(path->Leaf(), url,
        [&](const std::string& candidate) -> status_t {
            if (!made) {
                // A name that is taken counts before a folder that refuses new files.
                if (status_t status = file->SetToUnnamed(folder); status != B_OK) {
                    struct stat taken;
                    return folder->GetStatFor(candidate.c_str(), &taken) == B_OK ? B_FILE_EXISTS
                                                                                : status;
                }
                byteCount = static_cast<int32>(file->Write(content.data(), content.size()));
                if (byteCount < static_cast<int32>(content.size())) {
                    writeFailed = true;
                    return byteCount < 0 ? static_cast<status_t>(-byteCount) : B_ERROR;
                }
                made = true;
            }
            return file->Publish(candidate.c_str());
        },
        [&](const std::string& candidate, std::string* existing) {
            return ReadExistingUrl(folder, candidate, existing);
        });
    if (writeFailed) {
        file->Unset();
        ThrowError(FormatMessage("Error writing Favorit %s", Beside(path, placement.path).c_str()));
        return;
    }
    if (placement.status != B_OK) {
        file->Unset();
        ThrowError(FormatMessage("An error occoured exporting %s:\n%s",
            Beside(path, placement.path).c_str(), strerror(placement.status)));
        return;
    }
    if (placement.sameBookmark) {
        file->Unset();
        printf("Updating bookmarks not yet supported.\nSkipping %s.",
            Beside(path, placement.path).c_str());
    }
}

bool ExplorerHandler::ReadExistingUrl(BDirectory* folder, const std::string& name,
    std::string* url)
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

bool ExplorerHandler::Import(BPath* path)
{
    return ImportFolderTree(path);
}

bool ExplorerHandler::Export(BPath* path)
{
    return ExportFolderTree(path);
}
