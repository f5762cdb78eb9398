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

#include <Bookmark.h>
#include <BookmarkHandler.h>

namespace {

const char kBookmarkType[] = "application/x-vnd.Be-bookmark";

// The URL exactly as the written attribute holds it: whole, up to its NUL.
std::string UrlAsWritten(const char* url)
{
    return url;
}

// "Title", then "Title 1", "Title 2", ...: how the system's browser names a clashing bookmark.
std::string NetPositiveName(const std::string& base, uint32 index)
{
    return index == 0 ? base : base + " " + std::to_string(index);
}

// The whole text of an attribute that exists, up to its first NUL, or false
// when it is missing; of either string type, as both are found.
bool ReadText(BNode* node, const char* name, std::string* text)
{
    std::string value;
    if (node->ReadAttrString(name, &value) != B_OK)
        return false;
    value.resize(strnlen(value.data(), value.size()));
    *text = std::move(value);
    return true;
}

// Room in a read for both texts of a usual bookmark, so that a read is one
// allocation; a longer value is kept in a string of its own.
constexpr size_t kReadRoom = 192;

// The two attributes of a NetPositive bookmark file, as far as they are there.
struct AttributesRead : BookmarkRead {
    // The texts may point into the read's own room: it stays where it was made.
    AttributesRead() = default;
    AttributesRead(const AttributesRead&) = delete;
    AttributesRead& operator=(const AttributesRead&) = delete;

    bool hasUrl = false;
    bool hasTitle = false;
    std::string_view url;
    std::string_view title;
    std::string longUrl;
    std::string longTitle;
    size_t used = 0;
    char room[kReadRoom];

    // Reads the attribute into the room left, or whole into `longer` when it
    // may not fit; as ReadText, up to its first NUL.
    bool Read(BNode* node, const char* name, std::string_view* text, std::string* longer)
    {
        const size_t left = sizeof(room) - used;
        char* const at = room + used;
        const ssize_t count = node->ReadAttr(name, B_STRING_TYPE, 0, at, left);
        if (count < 0)
            return false;
        if (static_cast<size_t>(count) < left) {
            *text = std::string_view(at, strnlen(at, static_cast<size_t>(count)));
            used += text->size();
            return true;
        }
        if (!ReadText(node, name, longer))
            return false;
        *text = *longer;
        return true;
    }
};

// A read is one recycled block.
static_assert(sizeof(AttributesRead) <= RecycledBlocks::kBlockSize);

}  // namespace

NetPositiveHandler::NetPositiveHandler(const char* preferredApp)
    : FolderTreeHandler(NetPositiveName, NetPositiveName, UrlAsWritten), fPreferredApp(preferredApp)
{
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
    read->openStatus = file.InitCheck();
    read->hasUrl = read->Read(&file, "META:url", &read->url, &read->longUrl);
    read->hasTitle = read->Read(&file, "META:title", &read->title, &read->longTitle);
    return read;
}

bool NetPositiveHandler::TakeBookmark(BPath* path, uint32 level, BookmarkRead& read)
{
    const AttributesRead& attributes = static_cast<const AttributesRead&>(read);
    const std::string_view url = attributes.hasUrl ? attributes.url : std::string_view();
    // The attribute's own value, or the file's name only when there is none.
    const std::string_view title
        = attributes.hasTitle ? attributes.title : std::string_view(path->Leaf());
    BookHandler->AddBookmark(url, title, level);
    // The trace line made of its pieces and written in one call, as printf
    // would write it: the texts hold no NUL (the reads end at the first), so
    // they are the record's own, byte for byte.
    fTrace.assign("Adding Net+-Bookmark in ");
    fTrace.append(path->Path());
    fTrace.append(":\nUrl=");
    fTrace.append(url);
    fTrace.append("\ntitle=");
    fTrace.append(title);
    fwrite(fTrace.data(), 1, fTrace.size(), stdout);
    return true;
}

ExportOutcome NetPositiveHandler::WriteFailed(
    WriteFailure failure, const char* path, status_t status) const
{
    if (failure == WriteFailure::NotWritten) {
        return Outcome(ExportOutcome::Tell::Alert, "Bookmark \"%s\" could not be written:\n%s",
            path, strerror(status));
    }
    return Outcome(ExportOutcome::Tell::Alert, "Bookmark \"%s\" could not be created:\n%s", path,
        strerror(status));
}

ExportOutcome NetPositiveHandler::KeepSameBookmark(BFile* file, BDirectory* folder,
    const std::string& name, const char* shown, const Bookmark& bookmark) const
{
    // Its own file has its attributes rewritten, reached through the folder
    // without following a link.
    const status_t status = file->SetTo(folder, name.c_str(), B_READ_WRITE);
    if (status != B_OK)
        return Failed(WriteFailure::NotCreated, shown, status);
    if (const status_t failure = WriteContent(file, bookmark); failure != B_OK) {
        // The file's own attribute space may be full, not the file system.
        ExportOutcome outcome = Failed(WriteFailure::NotWritten, shown, failure);
        outcome.entryAlone = true;
        return outcome;
    }
    ExportOutcome kept;
    kept.kind = ExportKind::AlreadyThere;
    return kept;
}

status_t NetPositiveHandler::WriteContent(BFile* file, const Bookmark& bookmark) const
{
    struct Attribute {
        const char* name;
        type_code type;
        const char* text;
    };
    // The system takes a file's type and preferred application only as MIME strings.
    const Attribute attributes[] = {
        { "BEOS:TYPE", B_MIME_STRING_TYPE, kBookmarkType },
        { "BEOS:PREF_APP", B_MIME_STRING_TYPE, fPreferredApp },
        { "META:url", B_STRING_TYPE, bookmark.url },
        { "META:title", B_STRING_TYPE, bookmark.title },
    };

    // Written through the open file: the same node, with no second open by
    // its path and no detour through /proc for each value.
    status_t failure = file->InitCheck();
    if (failure != B_OK)
        return failure;
    for (const Attribute& attribute : attributes) {
        // The text and its NUL, whole: a value the file system cannot hold fails the write.
        const size_t length = std::strlen(attribute.text) + 1;
        const ssize_t written
            = file->WriteAttr(attribute.name, attribute.type, 0, attribute.text, length);
        if (written < 0)
            return static_cast<status_t>(-written);
        if (static_cast<size_t>(written) != length)
            return B_ERROR;
    }
    return B_OK;
}

bool NetPositiveHandler::ReadExistingUrl(
    const BDirectory* folder, const std::string& name, std::string* url) const
{
    // Opened without following a link, and a bookmark only if it is a plain file.
    BNode existing(folder, name.c_str());
    BNode* node = &existing;
    struct stat status;
    if (node->GetStat(&status) != B_OK || !S_ISREG(status.st_mode))
        return false;
    // The whole stored value: only an identical URL is the same bookmark.
    return ReadText(node, "META:url", url);
}
