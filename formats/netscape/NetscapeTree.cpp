#include "NetscapeTree.h"

#include <algorithm>
#include <cstring>

#include <Bookmark.h>

#include "NetscapeCharset.h"

namespace {

// A field's text: at most its width less one byte.
template <size_t Width>
std::string FieldText(const char (&field)[Width])
{
    return std::string(field, strnlen(field, Width - 1));
}

// What is left of a text once a record field of this width has cut it, so an
// entry read from the file is the same as a record made of it.
std::string AsCut(const std::string& text, size_t width)
{
    return text.size() < width ? text : text.substr(0, width - 1);
}

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool IsCount(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SameFolder(const NetscapeEntry& existing, const NetscapeEntry& added)
{
    return existing.kind == NetscapeEntry::kFolder
        && (existing.title == added.title
            || ValidUtf8(AsCut(existing.title, sizeof(Bookmark::title))) == added.title);
}

bool SameBookmark(const NetscapeEntry& existing, const NetscapeEntry& added)
{
    return existing.kind == NetscapeEntry::kBookmark
        && (existing.url == added.url || ValidUtf8(AsCut(existing.url, sizeof(Bookmark::url))) == added.url);
}

void Flatten(const NetscapeNode& folder, uint32 level, std::vector<NetscapeEntry>* entries)
{
    for (const NetscapeNode& child : folder.children) {
        entries->push_back(child.entry);
        entries->back().level = level;
        Flatten(child, level + 1, entries);
    }
}

}  // namespace

NetscapeNode BuildNetscapeTree(const std::vector<NetscapeEntry>& entries)
{
    NetscapeNode root;
    std::vector<NetscapeNode*> open { &root };
    for (const NetscapeEntry& entry : entries) {
        const size_t depth = std::min<size_t>(entry.level, open.size() - 1);
        open.resize(depth + 1);
        open.back()->children.push_back({ entry, {} });
        if (entry.kind == NetscapeEntry::kFolder)
            open.push_back(&open.back()->children.back());
    }
    return root;
}

std::vector<NetscapeEntry> FlattenNetscapeTree(const NetscapeNode& root)
{
    std::vector<NetscapeEntry> entries;
    Flatten(root, 0, &entries);
    return entries;
}

NetscapeEntry EntryForRecord(const Bookmark& record)
{
    NetscapeEntry entry;
    entry.kind = record.isDir ? NetscapeEntry::kFolder : NetscapeEntry::kBookmark;
    entry.title = ValidUtf8(FieldText(record.title));
    if (!record.isDir)
        entry.url = ValidUtf8(FieldText(record.url));
    const std::string description = FieldText(record.extra1);
    if (!IsBlank(description))
        entry.description = ValidUtf8(description);
    const std::pair<const char*, std::string> counts[] = {
        { "ADD_DATE", FieldText(record.extra2) },
        { "LAST_VISIT", FieldText(record.extra3) },
        { "LAST_MODIFIED", FieldText(record.extra4) },
    };
    for (const auto& [name, value] : counts) {
        if (IsCount(value))
            entry.SetAttribute(name, value);
    }
    const std::string keyword = FieldText(record.extra5);
    if (!record.isDir && !IsBlank(keyword))
        entry.SetAttribute("SHORTCUTURL", ValidUtf8(keyword));
    return entry;
}

NetscapeMerge::NetscapeMerge(NetscapeNode existing)
    : fRoot(std::move(existing))
    , fOpen { &fRoot }
{
}

void NetscapeMerge::Place(uint32 depth, const Bookmark& record)
{
    fOpen.resize(std::min<size_t>(depth, fOpen.size() - 1) + 1);
    std::vector<NetscapeNode>& siblings = fOpen.back()->children;
    NetscapeEntry entry = EntryForRecord(record);
    const auto same = std::find_if(siblings.begin(), siblings.end(), [&](const NetscapeNode& node) {
        return record.isDir ? SameFolder(node.entry, entry) : SameBookmark(node.entry, entry);
    });
    if (same != siblings.end()) {
        // The entry already there stays as it was written.
        if (record.isDir)
            fOpen.push_back(&*same);
        return;
    }
    siblings.push_back({ std::move(entry), {} });
    if (record.isDir)
        fOpen.push_back(&siblings.back());
}
