#pragma once
// XBEL 1.0, the XML Bookmark Exchange Language (KDE's bookmarks.xml, floccus
// and other bookmark tools): <folder>, <bookmark>, <separator> and <alias>
// entries, each with its attributes, <title>, <desc> and what else it holds
// (<info><metadata …>, kept as it was). Read with pugixml, never expanding an
// entity or loading a DTD; written with it; merged into by the single-file
// stores' rules.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filestore/StoreEntry.h"
#include "filestore/StoreFile.h"

// A file may nest folders far deeper than a stack holds frames for: no pass
// over a tree recurses once per level, its destruction included.
struct XbelNode {
    enum Kind { kRoot, kFolder, kBookmark, kSeparator, kAlias };

    XbelNode() = default;
    explicit XbelNode(Kind what) : kind(what) { }
    XbelNode(XbelNode&&) noexcept = default;
    XbelNode& operator=(XbelNode&&) noexcept = default;
    XbelNode(const XbelNode&) = delete;
    XbelNode& operator=(const XbelNode&) = delete;
    ~XbelNode();

    // The attribute's value, "" when the element has none of that name.
    const std::string& Attribute(std::string_view name) const;

    Kind kind = kRoot;
    // The element's attributes in the file's order (href, added, folded, id,
    // the root's xmlns and version, ...).
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string title;  // the <title> text; "" when it has none
    std::string desc;   // the <desc> text
    // The other elements it holds, <info> and its <metadata> among them, as
    // XML text in the file's order: written back as they were.
    std::string kept;
    // The dates KDE keeps in its own metadata (time_added, time_visited), as
    // seconds since 1970; read where the attributes give none, never written
    // but within `kept`.
    std::string kdeAdded, kdeVisited;
    std::vector<XbelNode> children;  // a folder's (or the root's) entries
};

// The file's bytes as a tree under a kRoot node (the <xbel> element); false,
// with why, when they are not XML or not XBEL.
bool ReadXbel(std::string_view bytes, XbelNode* root, std::string* why);

// The tree as an XBEL file in UTF-8, indented by one space a level.
std::string WriteXbel(const XbelNode& root);

// The folders and bookmarks of the tree in pre-order with levels, in the
// record list's meanings (dates as seconds since 1970). An alias is read as
// the bookmark it refers to (a folder's alias as a folder of that title, its
// entries not repeated); one that refers to nothing in the file, or only to
// aliases, is passed over and told in `passedOver`, if given.
std::vector<StoreEntry> XbelEntries(
    const XbelNode& root, std::vector<std::string>* passedOver = nullptr);

// Adds the entries to the tree by the single-file stores' merge rules.
// Returns the number of entries added. XBEL keeps no keyword.
size_t MergeIntoXbel(
    XbelNode* root, const std::vector<StoreEntry>& entries, std::vector<bool>* there = nullptr);

// An ISO-8601 date and time ("2007-12-01T12:30:00Z", with a fraction or a
// zone offset, or a date alone, read as UTC) as decimal seconds since 1970;
// "" for anything else or a time before 1970.
std::string SecondsOfIsoDate(std::string_view text);
// Decimal seconds since 1970 as "YYYY-MM-DDThh:mm:ssZ"; "" when not a count.
std::string IsoDateOfSeconds(std::string_view seconds);

// A text as XBEL holds it: valid UTF-8 without the control characters that
// XML 1.0 forbids even as references (which pugixml would read and write).
std::string XmlText(std::string_view text);

// Where KDE keeps its bookmarks (Konqueror's and the bookmark editor's), each
// where it exists: $XDG_DATA_HOME/konqueror/bookmarks.xml, given as dataHome
// when that is set, then ~/.local/share/konqueror/bookmarks.xml.
std::vector<std::string> XbelCandidates(const std::string& home, const std::string& dataHome);
// The same for this user's home folder and XDG_DATA_HOME.
std::vector<std::string> XbelCandidates();

StoreStatus ReadXbelFile(const std::string& path, XbelNode* root);
StoreStatus MergeIntoXbelFile(const std::string& path, const std::vector<StoreEntry>& entries,
    std::vector<bool>* there = nullptr);
// The merge into the file at path as it is now (none yet: an empty one), in
// memory only; (*there)[k] says whether entries[k] was there. False when it
// is there but cannot be read.
bool LookIntoXbelFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there);
