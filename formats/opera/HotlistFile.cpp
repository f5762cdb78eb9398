// The hotlist's merge and its file: how it is read whole and replaced.
#include <charconv>

#include <Errors.h>

#include "Hotlist.h"
#include "filestore/StoreText.h"
#include "filestore/StoreTree.h"
#include "netscape/NetscapeCharset.h"

namespace {

// Completes the error sentences below, which read as path, " is not ", this text, then the reason.
constexpr const char* kKind = "an Opera hotlist";

// The highest ID of the tree's records, 0 when none has a numeric one.
unsigned long long HighestId(const HotlistNode& root)
{
    unsigned long long highest = 0;
    std::vector<const HotlistNode*> pending { &root };
    while (!pending.empty()) {
        const HotlistNode* node = pending.back();
        pending.pop_back();
        const std::string& id = node->Value("ID");
        unsigned long long value = 0;
        // An ID that is not a number, or too large for the type, sets an error code and is passed
        // over.
        if (!id.empty()
            && std::from_chars(id.data(), id.data() + id.size(), value).ec == std::errc()
            && value > highest)
            highest = value;
        for (const HotlistNode& child : node->children)
            pending.push_back(&child);
    }
    return highest;
}

// A text as a hotlist holds it: valid UTF-8, each line break a "\n".
std::string AsStored(const std::string& text)
{
    std::string valid = IsValidUtf8(text) ? text : ValidUtf8(text);
    if (valid.find('\r') == std::string::npos)
        return valid;
    std::string lines;
    lines.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); i++) {
        // The "\r" of a "\r\n" pair is dropped, as the "\n" after it is copied on the next turn. A
        // lone "\r", also at the very end, becomes a "\n" itself.
        if (valid[i] != '\r')
            lines += valid[i];
        else if (i + 1 == valid.size() || valid[i + 1] != '\n')
            lines += '\n';
    }
    return lines;
}

// What TreeMerge needs to know about a hotlist: which nodes count as folders or bookmarks, the
// texts they go by, and how a new record is built.
class HotlistStore {
public:
    explicit HotlistStore(unsigned long long lastId) : fNextId(lastId + 1) { }

    MergeRole Role(const HotlistNode& node) const
    {
        if (node.kind == HotlistNode::kUrl)
            return MergeRole::kBookmark;
        // The trash is never the folder that an exported one goes into.
        if (node.kind == HotlistNode::kFolder && !node.IsTrash())
            return MergeRole::kFolder;
        // Separators, records of other kinds and the trash end up here.
        return MergeRole::kNeither;
    }
    std::string_view Title(const HotlistNode& node) const { return node.Value("NAME"); }
    std::string_view Url(const HotlistNode& node) const { return node.Value("URL"); }

    // Expects texts that went through AsStored. ID and NAME are written in any case, the other
    // keys only when they hold something usable, so a record carries no empty date or description.
    HotlistNode Make(const StoreEntry& entry)
    {
        HotlistNode node(entry.isDir ? HotlistNode::kFolder : HotlistNode::kUrl,
            entry.isDir ? "#FOLDER" : "#URL");
        auto add = [&](const char* key, const std::string& value) {
            node.fields.push_back({ key, value, false });
        };
        // Counting up here gives each record made in one merge its own ID: after a highest of 17
        // come 18, 19 and so on.
        add("ID", std::to_string(fNextId++));
        add("NAME", entry.title);
        if (!entry.isDir)
            add("URL", entry.url);
        // A date that is not a plain decimal number is left out instead of being written as it
        // came.
        if (IsDecimalCount(entry.added))
            add("CREATED", entry.added);
        if (!entry.isDir && IsDecimalCount(entry.visited))
            add("VISITED", entry.visited);
        if (!IsBlank(entry.description))
            add("DESCRIPTION", entry.description);
        if (!entry.isDir && !IsBlank(entry.keyword))
            add("SHORT NAME", entry.keyword);
        return node;
    }

private:
    unsigned long long fNextId;
};

}  // namespace

size_t MergeIntoHotlist(
    HotlistNode* root, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    if (there != nullptr)
        there->clear();
    // The tree is searched for its highest ID once, before anything is added; from then on the
    // store counts by itself.
    HotlistStore store(HighestId(*root));
    TreeMerge<HotlistNode, HotlistStore> merge(root, &store);
    for (const StoreEntry& entry : entries) {
        // The caller's entries are const, so the texts are normalized in a copy.
        StoreEntry stored = entry;
        for (std::string* text :
            { &stored.title, &stored.url, &stored.description, &stored.keyword })
            *text = AsStored(*text);
        const bool found = merge.Place(stored);
        // One flag for each entry, in order, so that (*there)[k] belongs to entries[k].
        if (there != nullptr)
            there->push_back(found);
    }
    return merge.Added();
}

StoreStatus ReadHotlistFile(const std::string& path, HotlistNode* root)
{
    std::string bytes;
    StoreStatus status = ReadStoreFile(path, kKind, &bytes);
    if (!status.Ok())
        return status;
    std::string why;
    if (!ReadHotlist(bytes, root, &why))
        return StoreStatus::Failed(B_BAD_VALUE, path + " is not " + kKind + ": " + why + ".");
    return {};
}

bool LookIntoHotlistFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    HotlistNode root;
    // A missing file leaves the root empty, and the merge then runs against an empty tree. With
    // other errors *there is left as it was.
    const StoreStatus status = ReadHotlistFile(StoreFileTarget(path), &root);
    if (!status.Ok() && status.code != B_ENTRY_NOT_FOUND)
        return false;
    MergeIntoHotlist(&root, entries, there);
    return true;
}

StoreStatus MergeIntoHotlistFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    // The callback gets a null `existing` when there is no file yet and starts from an empty tree.
    // If the bytes do not parse it returns before *text is set, so no new content is produced.
    return UpdateStoreFile(path, kKind,
        [&](const std::string& target, const std::string* existing, std::string* text) {
            HotlistNode root;
            std::string why;
            if (existing != nullptr && !ReadHotlist(*existing, &root, &why))
                return StoreStatus::Failed(
                    B_BAD_VALUE, target + " is not " + kKind + ": " + why + ".");
            MergeIntoHotlist(&root, entries, there);
            *text = WriteHotlist(root);
            return StoreStatus();
        });
}
