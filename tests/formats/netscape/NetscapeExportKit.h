#pragma once
// What the bookmark file's export cases share: the engine's fixture, the
// handler's Import and Export, and a file's entries in short text form.

#include <string>
#include <vector>

#include "EngineTest.h"

namespace gftest {

class NetscapeExport : public EngineTest {
protected:
    bool Import(const std::string& path);
    bool Export(const std::string& path);
    // One line per entry of the file: two spaces a level, "D title" for a
    // folder, "B title <url>" for a bookmark, "--" for a separator; one line
    // "<not a bookmark file>" when it is none.
    std::vector<std::string> FileOutline(const std::string& path) const;
};

}  // namespace gftest
