#include "NetscapeFixtures.h"

#include <fstream>
#include <sstream>

namespace gftest {

std::string FixturePath(const std::string& name)
{
    return std::string(GLEANFOLD_NETSCAPE_FIXTURES) + "/" + name;
}

std::string Fixture(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Outline(const std::vector<NetscapeEntry>& entries)
{
    std::vector<std::string> lines;
    for (const NetscapeEntry& entry : entries) {
        std::string line(2 * entry.level, ' ');
        switch (entry.kind) {
        case NetscapeEntry::kFolder:
            line += "D " + entry.title;
            break;
        case NetscapeEntry::kBookmark:
            line += "B " + entry.title + " <" + entry.url + ">";
            break;
        case NetscapeEntry::kSeparator:
            line += "--";
            break;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace gftest
