#pragma once
// One entry of a Netscape bookmark file as read, before it becomes a record:
// what the record keeps and what only a rewrite of the file needs.

#include <string>
#include <utility>
#include <vector>

#include <SupportDefs.h>

struct NetscapeEntry {
    enum Kind { kFolder, kBookmark, kSeparator };

    Kind kind = kBookmark;
    uint32 level = 0;         // 0 for the entries of the top list
    std::string title;        // white space collapsed, trimmed
    std::string url;          // HREF, bookmarks only
    std::string description;  // the <DD> text after the entry
    // The other attributes of the <H3> or <A>, HREF left out, names upper-cased
    // and in the file's order: a rewrite keeps ICON, TAGS and the like.
    std::vector<std::pair<std::string, std::string>> attributes;

    // The attribute's value, or "" when the entry has none of that name.
    const std::string& Attribute(const char* name) const;
    void SetAttribute(const char* name, const std::string& value);
};
