#pragma once
// The bookmark files in tests/formats/netscape/fixtures, each written by us in
// the shape one producer gives them, and a short text form of entries to compare.

#include <string>
#include <vector>

#include <netscape/NetscapeEntry.h>

namespace gftest {

// The bytes of a fixture file, by its name.
std::string Fixture(const std::string& name);
std::string FixturePath(const std::string& name);

// One line per entry: two spaces a level, "D " for a folder, "B " for a
// bookmark (then the title and " <url>"), "--" for a separator.
std::vector<std::string> Outline(const std::vector<NetscapeEntry>& entries);

}  // namespace gftest
