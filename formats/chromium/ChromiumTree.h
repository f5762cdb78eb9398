#pragma once
// A Chromium-family Bookmarks file as a tree of nodes, the entries it gives
// the conversion (pre-order with levels, dates as the bookmark record holds
// them), and the merge of incoming entries into it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <BrowserRoot.h>

// One member of a JSON object in the file's order. A member the codec knows
// keeps only its key here (its value lives in the node's fields); any other
// keeps its value as JSON text, so a rewrite gives it back as it was.
struct ChromiumMember {
    std::string key;
    std::string json;  // empty for a known member
    bool known = false;
    uint8_t field = 0;  // a known member of a node: its ChromiumField
};

// The members of a node that the node's fields hold, in the order Chromium writes them.
enum ChromiumField : uint8_t {
    kNoField,
    kChildrenField,
    kDateAddedField,
    kDateLastUsedField,
    kDateModifiedField,
    kGuidField,
    kIdField,
    kNameField,
    kTypeField,
    kUrlField,
    kFieldCount
};

// A file may nest folders far deeper than a stack holds frames for, so no pass
// over a tree recurses per level, its destruction included. Children are held
// by pointer so that a node stays where it is while its folder grows.
struct ChromiumNode {
    enum Kind { kFolder, kUrl };

    ChromiumNode() = default;
    ChromiumNode(ChromiumNode&&) noexcept = default;
    ChromiumNode& operator=(ChromiumNode&&) noexcept = default;
    ChromiumNode(const ChromiumNode&) = delete;
    ChromiumNode& operator=(const ChromiumNode&) = delete;
    ~ChromiumNode();

    Kind kind = kFolder;
    std::string id;
    std::string guid;
    std::string name;
    std::string url;
    // Microseconds since 1601-01-01 UTC, as the file keeps them; 0 is "never".
    int64_t dateAdded = 0;
    int64_t dateLastUsed = 0;
    int64_t dateModified = 0;
    std::vector<ChromiumMember> members;
    std::vector<std::unique_ptr<ChromiumNode>> children;
};

// The three roots, in the order Chromium walks them for its checksum.
enum ChromiumRoot { kBookmarkBar, kOtherBookmarks, kMobileBookmarks, kRootCount };

// The JSON key of a root ("bookmark_bar", "other", "synced") and the title
// Chromium shows for it ("Bookmarks bar", "Other bookmarks", "Mobile bookmarks").
const char* ChromiumRootKey(ChromiumRoot root);
const char* ChromiumRootTitle(ChromiumRoot root);

struct ChromiumStore {
    ChromiumStore();

    ChromiumNode roots[kRootCount];
    // The members of the file's top object and of its "roots" object, in order.
    std::vector<ChromiumMember> topMembers;
    std::vector<ChromiumMember> rootsMembers;
    // The checksum the file states; "" when it has none.
    std::string storedChecksum;
    // False for a file whose "roots" are empty, as an account's file is
    // while no account is signed in: it holds no folders, and gets none
    // written unless the merge adds to it.
    bool hasRoots = true;
};

// One entry as the conversion carries it: dates are decimal seconds since
// 1970 ("" for none), as the bookmark record keeps ADD_DATE, LAST_VISIT and
// LAST_MODIFIED.
struct ChromiumEntry {
    bool isFolder = false;
    uint32_t level = 0;  // 0 for the top folders
    std::string title;
    std::string url;
    std::string added;
    std::string lastVisit;
    std::string modified;
    // Read: the root a top folder is, and Firefox's menu kept as a folder
    // "Bookmarks Menu" right in the other bookmarks. Merged: a marked top
    // folder goes into Chromium's like; Firefox's menu, which has none, goes
    // into "Other bookmarks" as a folder "Bookmarks Menu", whatever its title.
    BrowserRoot root = BrowserRoot::None;
};

// Microseconds since 1601 to the record's seconds since 1970 and back; a time
// before 1970 or "never" is "".
std::string ChromiumTimeToSeconds(int64_t microseconds);
int64_t ChromiumTimeFromSeconds(const std::string& seconds);
// Now, in the file's unit.
int64_t ChromiumTimeNow();

// The store's entries in pre-order: each root as a top folder, titled as
// Chromium titles it, with everything inside it below.
std::vector<ChromiumEntry> FlattenChromiumStore(const ChromiumStore& store);
// The same, the texts moved out of the store rather than copied.
std::vector<ChromiumEntry> FlattenChromiumStore(ChromiumStore&& store);

// What a merge did, in numbers.
struct ChromiumMergeCounts {
    size_t added = 0;         // entries written as new nodes
    size_t matched = 0;       // entries that were there already
    std::vector<bool> there;  // by entry index: whether it was there already
    // The indices of bookmarks left out because Chromium would drop them on
    // loading: their URL has no scheme ("https:", "file:", ...), so it is no URL.
    std::vector<size_t> unwritable;
};

// Whether a URL starts with a scheme and its colon, as every URL Chromium keeps does.
bool HasUrlScheme(const std::string& url);

// Merges entries (pre-order with levels) into the store. A top folder marked
// as a browser's toolbar, other or mobile bookmarks is that root of Chromium's;
// one without a mark whose title is a root's (as the file or Chromium titles
// it) is that root; any other top entry, Firefox's menu too, goes into "Other
// bookmarks", as Chromium's own import does. Inside,
// a folder with the same title at the same place is the same folder; a
// bookmark is the same only when its title and URL are both the same, and each
// node there answers for one entry at most. Everything else is added, whole.
// New nodes get ids above every id in the file, fresh version 4 GUIDs and the
// entry's dates (now where it has none).
ChromiumMergeCounts MergeIntoChromiumStore(
    ChromiumStore* store, const std::vector<ChromiumEntry>& entries);
