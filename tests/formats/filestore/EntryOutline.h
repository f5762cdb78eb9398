#pragma once
// The entries a single-file store gives, one line each, to compare whole: two
// spaces a level, "D " for a folder, "B " for a bookmark with " <url>", then
// whichever of the record's extras it has.

#include <string>
#include <vector>

#include <filestore/StoreEntry.h>

namespace gftest {

inline std::vector<std::string> Outline(const std::vector<StoreEntry>& entries)
{
    std::vector<std::string> lines;
    for (const StoreEntry& e : entries) {
        std::string line = std::string(2 * e.level, ' ') + (e.isDir ? "D " : "B ") + e.title;
        if (!e.isDir)
            line += " <" + e.url + ">";
        const std::pair<const char*, const std::string*> extras[]
            = { { "desc", &e.description }, { "added", &e.added }, { "visited", &e.visited },
                  { "modified", &e.modified }, { "keyword", &e.keyword } };
        for (const auto& [name, value] : extras) {
            if (!value->empty())
                line += std::string(" ") + name + "=" + *value;
        }
        if (e.unticked)
            line += " (unticked)";
        lines.push_back(line);
    }
    return lines;
}

inline StoreEntry Folder(const std::string& title, uint32 level)
{
    StoreEntry entry;
    entry.isDir = true;
    entry.title = title;
    entry.level = level;
    return entry;
}

inline StoreEntry Link(const std::string& title, const std::string& url, uint32 level)
{
    StoreEntry entry;
    entry.title = title;
    entry.url = url;
    entry.level = level;
    return entry;
}

}  // namespace gftest
