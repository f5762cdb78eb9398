#include "NetscapeExportKit.h"

#include <Path.h>

#include <NetscapeHandler.h>
#include <netscape/NetscapeReader.h>

namespace gftest {

bool NetscapeExport::Import(const std::string& path)
{
    ClearRecords();
    NetscapeHandler handler;
    BPath source(path.c_str());
    return handler.Import(&source);
}

bool NetscapeExport::Export(const std::string& path)
{
    NetscapeHandler handler;
    BPath destination(path.c_str());
    return handler.Export(&destination);
}

std::vector<std::string> NetscapeExport::FileOutline(const std::string& path) const
{
    std::vector<NetscapeEntry> entries;
    if (!ReadNetscapeEntries(read_file(path), &entries))
        return { "<not a bookmark file>" };
    std::vector<std::string> lines;
    for (const NetscapeEntry& entry : entries) {
        std::string line(2 * entry.level, ' ');
        if (entry.kind == NetscapeEntry::kSeparator)
            line += "--";
        else if (entry.kind == NetscapeEntry::kFolder)
            line += "D " + entry.title;
        else
            line += "B " + entry.title + " <" + entry.url + ">";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace gftest
