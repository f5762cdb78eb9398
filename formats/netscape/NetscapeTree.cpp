#include "NetscapeTree.h"

#include <algorithm>
#include <cstring>

#include <Bookmark.h>

#include "NetscapeCharset.h"

namespace {

// The text as valid UTF-8, not copied when it is so already.
std::string AsUtf8(std::string text)
{
    return IsValidUtf8(text) ? text : ValidUtf8(text);
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool IsCount(const std::string& text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What an entry of the file is matched on: its title or URL as a record made
// of it holds it, whole, written as valid UTF-8.
std::string FolderKey(const NetscapeEntry& entry)
{
    return ValidUtf8(entry.title);
}

// A bookmark is matched on its title and URL together; the NUL between them
// is in neither, as a record's fields end at one.
std::string BookmarkKey(const NetscapeEntry& entry)
{
    return FolderKey(entry) + '\0' + ValidUtf8(entry.url);
}

// The attribute that marks a browser's top folder in the top list, as Firefox
// and Chromium write and read it; nullptr for a mark the file has none for.
const char* RootAttribute(BrowserRoot root)
{
    switch (root) {
    case BrowserRoot::Toolbar:
        return "PERSONAL_TOOLBAR_FOLDER";
    case BrowserRoot::Other:
        return "UNFILED_BOOKMARKS_FOLDER";
    case BrowserRoot::Menu:
        return "BOOKMARKS_MENU";
    default:
        return nullptr;
    }
}

bool Marked(const NetscapeEntry& entry, const char* attribute)
{
    const std::string& value = entry.Attribute(attribute);
    return !value.empty() && value != "false";
}

}  // namespace

BrowserRoot NetscapeRootOf(const NetscapeEntry& entry)
{
    if (entry.kind != NetscapeEntry::kFolder || entry.level != 0)
        return BrowserRoot::None;
    for (const BrowserRoot root : { BrowserRoot::Toolbar, BrowserRoot::Other, BrowserRoot::Menu }) {
        if (Marked(entry, RootAttribute(root)))
            return root;
    }
    return BrowserRoot::None;
}

NetscapeNode::~NetscapeNode()
{
    if (children.empty())
        return;
    // Each folder's list is taken out of it before the folder is freed, so no
    // node is freed holding entries and the frees never nest.
    std::vector<std::vector<NetscapeNode>> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::vector<NetscapeNode> list = std::move(pending.back());
        pending.pop_back();
        for (NetscapeNode& node : list) {
            if (!node.children.empty())
                pending.push_back(std::move(node.children));
        }
    }
}

NetscapeNode BuildNetscapeTree(const std::vector<NetscapeEntry>& entries)
{
    NetscapeNode root;
    std::vector<NetscapeNode*> open { &root };
    for (const NetscapeEntry& entry : entries) {
        const size_t depth = std::min<size_t>(entry.level, open.size() - 1);
        open.resize(depth + 1);
        open.back()->children.emplace_back(entry);
        if (entry.kind == NetscapeEntry::kFolder)
            open.push_back(&open.back()->children.back());
    }
    return root;
}

std::vector<NetscapeEntry> FlattenNetscapeTree(const NetscapeNode& root)
{
    std::vector<NetscapeEntry> entries;
    // The folders being gone through, from the root down, each with its next child.
    std::vector<std::pair<const NetscapeNode*, size_t>> open { { &root, 0 } };
    while (!open.empty()) {
        auto& [folder, next] = open.back();
        if (next == folder->children.size()) {
            open.pop_back();
            continue;
        }
        const NetscapeNode& child = folder->children[next++];
        entries.push_back(child.entry);
        entries.back().level = static_cast<uint32>(open.size() - 1);
        if (!child.children.empty())
            open.emplace_back(&child, 0);
    }
    return entries;
}

NetscapeEntry EntryForRecord(const Bookmark& record)
{
    NetscapeEntry entry;
    entry.kind = record.isDir ? NetscapeEntry::kFolder : NetscapeEntry::kBookmark;
    entry.title = AsUtf8(record.title);
    if (!record.isDir)
        entry.url = AsUtf8(record.url);
    std::string description = record.extra1;
    if (!IsBlank(description))
        entry.description = AsUtf8(std::move(description));
    entry.attributes.reserve(4);
    const std::pair<const char*, std::string> counts[] = {
        { "ADD_DATE", record.extra2 },
        { "LAST_VISIT", record.extra3 },
        { "LAST_MODIFIED", record.extra4 },
    };
    for (const auto& [name, value] : counts) {
        if (IsCount(value))
            entry.SetAttribute(name, value);
    }
    const std::string keyword = record.extra5;
    if (!record.isDir && !IsBlank(keyword))
        entry.SetAttribute("SHORTCUTURL", ValidUtf8(keyword));
    return entry;
}

NetscapeMerge::OpenFolder::OpenFolder(NetscapeNode* folder) : node(folder)
{
    for (size_t i = 0; i < folder->children.size(); i++) {
        const NetscapeEntry& entry = folder->children[i].entry;
        if (entry.kind == NetscapeEntry::kFolder)
            Add(entry.kind, FolderKey(entry), i);
        else if (entry.kind == NetscapeEntry::kBookmark)
            Add(entry.kind, BookmarkKey(entry), i);
    }
}

size_t NetscapeMerge::OpenFolder::Take(NetscapeEntry::Kind kind, const std::string& key)
{
    auto& index = kind == NetscapeEntry::kFolder ? folders : bookmarks;
    size_t first = static_cast<size_t>(-1);
    auto found = index.end();
    const auto [begin, end] = index.equal_range(std::hash<std::string>()(key));
    for (auto at = begin; at != end; ++at) {
        const NetscapeEntry& entry = node->children[at->second].entry;
        if (at->second < first
            && (kind == NetscapeEntry::kFolder ? FolderKey(entry) : BookmarkKey(entry)) == key) {
            first = at->second;
            found = at;
        }
    }
    // A bookmark of the file answers for one record only: two records alike
    // are two bookmarks. A folder takes in every record of its title.
    if (found != index.end() && kind != NetscapeEntry::kFolder)
        index.erase(found);
    return first;
}

void NetscapeMerge::OpenFolder::Add(NetscapeEntry::Kind kind, const std::string& key, size_t index)
{
    (kind == NetscapeEntry::kFolder ? folders : bookmarks)
        .emplace(std::hash<std::string>()(key), index);
}

NetscapeMerge::NetscapeMerge(NetscapeNode existing) : fRoot(std::move(existing))
{
    Open(&fRoot);
}

void NetscapeMerge::Open(NetscapeNode* folder)
{
    fOpen.emplace_back(folder);
}

bool NetscapeMerge::Place(uint32 depth, const Bookmark& record)
{
    const size_t keep = std::min<size_t>(depth, fOpen.size() - 1) + 1;
    fOpen.erase(fOpen.begin() + static_cast<std::ptrdiff_t>(keep), fOpen.end());
    OpenFolder& parent = fOpen.back();
    std::vector<NetscapeNode>& siblings = parent.node->children;
    NetscapeEntry entry = EntryForRecord(record);
    // A browser's top folder in the top list is the file's folder of that
    // mark, whatever its title; a new one is marked, for the browsers.
    const char* mark = fOpen.size() == 1 && record.isDir ? RootAttribute(record.root) : nullptr;
    if (mark != nullptr) {
        for (NetscapeNode& sibling : siblings) {
            if (sibling.entry.kind == NetscapeEntry::kFolder && Marked(sibling.entry, mark)) {
                Open(&sibling);
                return true;
            }
        }
        entry.SetAttribute(mark, "true");
    }
    const std::string key = record.isDir ? entry.title : entry.title + '\0' + entry.url;
    size_t at = parent.Take(entry.kind, key);
    const bool found = at != static_cast<size_t>(-1);
    // An entry already there stays as it was written; a folder takes the
    // record's entries into it. A new bookmark is matched by no later record.
    if (!found) {
        at = siblings.size();
        if (record.isDir)
            parent.Add(entry.kind, key, at);
        siblings.emplace_back(std::move(entry));
    }
    if (record.isDir)
        Open(&siblings[at]);
    return found;
}
