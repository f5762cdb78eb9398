#pragma once
// A bookmark file as a tree of entries, and the merge of exported records into
// it: a folder with the same title at the same place is the same folder; a
// bookmark of the file with the same title and URL in the same folder is the
// same bookmark as one record, and every other record is written.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BrowserRoot.h>

#include "NetscapeEntry.h"

struct Bookmark;

// A file may nest folders far deeper than a stack holds frames for, so no
// pass over a tree recurses once per level, its destruction included; and a
// tree is never copied whole.
struct NetscapeNode {
    NetscapeNode() = default;
    NetscapeNode(NetscapeEntry what, std::vector<NetscapeNode> below = {})
        : entry(std::move(what)), children(std::move(below))
    {
    }
    NetscapeNode(NetscapeNode&&) noexcept = default;
    NetscapeNode& operator=(NetscapeNode&&) noexcept = default;
    NetscapeNode(const NetscapeNode&) = delete;
    NetscapeNode& operator=(const NetscapeNode&) = delete;
    ~NetscapeNode();

    NetscapeEntry entry;                 // its level is not used in a tree
    std::vector<NetscapeNode> children;  // a folder's entries; the root's is the top list
};

// The tree of entries read in document order with levels (the level rule of
// the record list: an entry is at most one level deeper than a folder before it).
NetscapeNode BuildNetscapeTree(const std::vector<NetscapeEntry>& entries);

// The browser's top folder a folder of the top list is, by the attribute
// Firefox and Chromium mark it with (PERSONAL_TOOLBAR_FOLDER,
// UNFILED_BOOKMARKS_FOLDER, BOOKMARKS_MENU); None for any other entry.
BrowserRoot NetscapeRootOf(const NetscapeEntry& entry);

// The entries of the tree in document order, with their levels.
std::vector<NetscapeEntry> FlattenNetscapeTree(const NetscapeNode& root);

// The file's entry for a record: title, URL and the extras it carries, made
// valid UTF-8; blank extras (as the Explorer store gives them) are left out.
NetscapeEntry EntryForRecord(const Bookmark& record);

class NetscapeMerge {
public:
    explicit NetscapeMerge(NetscapeNode existing = {});

    // Places the record inside the folder `depth` folders below the top that
    // the latest Place calls opened (0: the top list); a folder record opens
    // the folder it is merged into. True when the file held it already. A
    // browser's top folder in the top list merges into the file's folder of
    // that mark (Firefox's toolbar into Chromium's bar), or is added marked.
    bool Place(uint32 depth, const Bookmark& record);

    const NetscapeNode& Root() const { return fRoot; }

private:
    // An open folder and what it holds, by the hash of the keys a record is
    // matched on, so a folder of thousands of entries is not searched for
    // every record; a hash that matches is checked against the entry itself.
    struct OpenFolder {
        explicit OpenFolder(NetscapeNode* node);
        // The index of the first child of that kind whose key is `key`, or
        // -1; a bookmark found is matched by no later record.
        size_t Take(NetscapeEntry::Kind kind, const std::string& key);
        void Add(NetscapeEntry::Kind kind, const std::string& key, size_t index);

        NetscapeNode* node;
        std::unordered_multimap<size_t, size_t> folders;  // hash of the title: child index
        // The file's bookmarks not matched yet, by the hash of title and URL.
        std::unordered_multimap<size_t, size_t> bookmarks;
    };

    void Open(NetscapeNode* folder);

    NetscapeNode fRoot;
    // The open folders from the root down. Only the deepest folder's own
    // children are ever added to, so the nodes above it stay where they are.
    std::vector<OpenFolder> fOpen;
};
