#pragma once
// The Opera hotlist (bookmarks.adr, opera6.adr): a header, then records
// "#FOLDER", "#URL" and "#SEPERATOR" (so spelled by Opera), each followed by
// tab-indented KEY=VALUE lines and a blank line; a line "-" closes the
// current folder. Read into a tree that keeps every record and key as it
// was, written back in UTF-8, and merged into by the single-file stores' rules.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filestore/StoreEntry.h"
#include "filestore/StoreFile.h"

struct HotlistField {
    std::string key;    // "NAME", "SHORT NAME", ...
    std::string value;  // UTF-8, a line break as "\n"
    bool bare = false;  // a line with no '=', kept as the key alone
};

// A file may nest folders far deeper than a stack holds frames for: no pass
// over a tree recurses once per level, its destruction included.
struct HotlistNode {
    enum Kind { kRoot, kFolder, kUrl, kSeparator, kOther };

    HotlistNode() = default;
    HotlistNode(Kind what, std::string header) : kind(what), record(std::move(header)) { }
    HotlistNode(HotlistNode&&) noexcept = default;
    HotlistNode& operator=(HotlistNode&&) noexcept = default;
    HotlistNode(const HotlistNode&) = delete;
    HotlistNode& operator=(const HotlistNode&) = delete;
    ~HotlistNode();

    // The value of the first line with that key, or nullptr.
    const std::string* Find(std::string_view key) const;
    // The value of that key, "" when there is none.
    const std::string& Value(std::string_view key) const;
    bool IsTrash() const;

    Kind kind = kRoot;
    std::string record;                 // the record's line as read: "#URL", "#SEPERATOR", "#NOTE"
    std::vector<HotlistField> fields;   // in the file's order
    std::vector<HotlistNode> children;  // a folder's (or the root's) entries
};

// The file's bytes as a tree under a kRoot node; false, with why, when they
// are no hotlist. Bytes are UTF-8 when the Options line says
// "encoding = utf8" (a byte that is not is taken as windows-1252), else
// windows-1252.
bool ReadHotlist(std::string_view bytes, HotlistNode* root, std::string* why);

// The tree as a hotlist file in UTF-8; a line break in a value is written as
// Opera writes one, the two bytes 0x02 0x02, so it never starts a line.
std::string WriteHotlist(const HotlistNode& root);

// The folders and bookmarks of the tree in pre-order with levels, in the
// record list's meanings; the trash folder and all in it come unticked.
std::vector<StoreEntry> HotlistEntries(const HotlistNode& root);

// Adds the entries to the tree by the single-file stores' merge rules; new
// records get the next free IDs. The trash folder is never merged into.
// Returns the number of records added; (*there)[k], when asked for, says
// whether entries[k] was in the tree already.
size_t MergeIntoHotlist(
    HotlistNode* root, const std::vector<StoreEntry>& entries, std::vector<bool>* there = nullptr);

// The file at path as a tree; a file that cannot be read, or is no hotlist,
// gives a status whose message says so.
StoreStatus ReadHotlistFile(const std::string& path, HotlistNode* root);

// Merges the entries into the hotlist at path (made when there is none) and
// replaces it atomically; a file that is no hotlist is never touched.
StoreStatus MergeIntoHotlistFile(const std::string& path, const std::vector<StoreEntry>& entries,
    std::vector<bool>* there = nullptr);

// The merge into the hotlist at path as it is now (none yet: an empty one),
// in memory only; false when it is there but cannot be read.
bool LookIntoHotlistFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there);
