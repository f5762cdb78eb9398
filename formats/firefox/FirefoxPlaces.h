#pragma once
// Firefox's bookmark store, places.sqlite: read into a tree of plain nodes, and
// entries merged into it, doing what Firefox's own connection would do.

#include <string>
#include <vector>

#include <BrowserRoot.h>
#include <SupportDefs.h>

// The schema versions (PRAGMA user_version) this code was tried against, with
// the Firefox ESR that writes each.
bool IsKnownPlacesSchema(int64 version);

// B_OK, or the error and a message naming what failed and why, for the user.
struct FirefoxStatus {
    status_t code = 0;
    std::string message;
    bool Ok() const { return code == 0; }
};

struct FirefoxNode {
    enum Kind { kFolder, kBookmark, kSeparator };

    Kind kind = kFolder;
    std::string title;
    std::string url;          // bookmarks only
    std::string keyword;      // moz_keywords of the bookmark's URL
    std::string description;  // the description annotation, where the schema keeps one
    std::vector<std::string> tags;
    std::string guid;
    int64 id = 0;                  // moz_bookmarks.id
    int64 dateAdded = 0;           // microseconds since 1970; 0 when unknown
    int64 lastModified = 0;        // microseconds since 1970; 0 when unknown
    int64 lastVisit = 0;           // the URL's last visit, microseconds since 1970; 0 when never
    std::vector<uint32> children;  // indices into FirefoxTree::nodes, in Firefox's order
};

// A store as a flat list of nodes, so that no pass over it recurses once per
// level. nodes[0] is the root; its children are the top folders, titled as
// Firefox's own HTML export titles them: "Bookmarks Menu", "Bookmarks Toolbar",
// "Other Bookmarks", and "Mobile Bookmarks" when it holds anything.
struct FirefoxTree {
    std::vector<FirefoxNode> nodes;
};

// Reads the store at `placesPath` (a places.sqlite). The database is read from
// a copy taken beside nothing of the live file's (a running Firefox holds it
// locked, and its WAL is Firefox's own), so a running Firefox changes nothing.
FirefoxStatus ReadFirefoxPlaces(const std::string& placesPath, FirefoxTree* tree);

// An incoming entry, with the meanings a bookmark record gives its fields:
// dates as decimal seconds since 1970 (blank when unknown). A merge keeps the
// title, URL, dates added and modified and the keyword; Firefox keeps no
// descriptions any more (its own HTML import drops them) and derives a last
// visit from its history, so those two are counted, not written.
struct FirefoxEntry {
    bool isDir = false;
    uint32 level = 0;
    std::string title;
    std::string url;
    std::string description;
    std::string addDate;
    std::string lastVisit;
    std::string lastModified;
    std::string keyword;
    // Read: which top folder a top-level entry is. Merged: a marked folder at
    // the top, or directly inside a top folder, goes into Firefox's like
    // (Chromium's bar into the toolbar, its other bookmarks into the other
    // bookmarks, a menu kept inside them back into the menu).
    BrowserRoot root = BrowserRoot::None;
};

// The tree's folders and bookmarks in pre-order with levels (the top folders
// at level 0), separators left out: what a conversion carries.
std::vector<FirefoxEntry> FirefoxEntriesOf(const FirefoxTree& tree);

struct FirefoxMergeCounts {
    size_t foldersAdded = 0;
    size_t foldersMerged = 0;
    size_t bookmarksAdded = 0;
    size_t bookmarksThere = 0;       // the same title and URL already in that folder
    size_t descriptionsNotKept = 0;  // added entries whose description Firefox would not keep
    size_t keywordsNotKept = 0;      // the keyword, or the URL, had another keyword already
    std::vector<bool> there;         // by entry index: merged into a folder or bookmark there
};

// Merges the entries (pre-order with levels) into the store, in one
// transaction, after replacing places.sqlite.gleanfold-backup beside it with
// a copy of the database. A top-level folder marked as a browser's top folder
// (or, unmarked, titled as one of Firefox's) merges into that top folder, as
// does a marked folder directly inside a top folder (the menu that a Chromium
// store keeps in its other bookmarks); any other top-level entry goes into the
// bookmarks menu, as
// Firefox's HTML import places a file's top list. A folder with the same title
// at the same place is the same folder; a bookmark is the same only with the
// same title and URL in the same folder, each existing one answering for at
// most one entry. Refused, with nothing written, while a Firefox runs on the
// profile, when the database is locked, damaged or of an unknown schema.
FirefoxStatus MergeIntoFirefoxPlaces(const std::string& placesPath,
    const std::vector<FirefoxEntry>& entries, FirefoxMergeCounts* counts = nullptr);

// The same merge run on a copy of the store, which is then thrown away:
// *counts as MergeIntoFirefoxPlaces would give them, and nothing written
// beside the store. A Firefox running on the profile is no hindrance.
FirefoxStatus LookIntoFirefoxPlaces(const std::string& placesPath,
    const std::vector<FirefoxEntry>& entries, FirefoxMergeCounts* counts);

// True while a Firefox holds the profile folder's .parentlock.
bool FirefoxRunsOnProfile(const std::string& profileFolder);
