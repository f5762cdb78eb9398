#pragma once
// A handler that only records how the walks call it.

#include <set>
#include <string>
#include <vector>

#include <Path.h>

#include <ImportExportHandler.h>

namespace gftest {

struct WalkCall {
    std::string path;
    bool isDir;
    uint32 level;
    const Bookmark* record;

    bool operator==(const WalkCall& other) const
    {
        return path == other.path && isDir == other.isDir && level == other.level
            && record == other.record;
    }
};

inline std::ostream& operator<<(std::ostream& out, const WalkCall& call)
{
    return out << "(" << call.path << ", " << (call.isDir ? "dir" : "file") << ", " << call.level
               << ")";
}

class WalkTestHandler : public ImportExportHandler {
public:
    bool ImportBookmark(BPath* path, bool isDir, uint32 level) override
    {
        calls.push_back({ path->Path(), isDir, level, nullptr });
        // A walk that handles entries over and over is cut short here.
        if (calls.size() > 200)
            return false;
        return refused.count(path->Path()) == 0;
    }

    bool ExportBookmark(BPath* path, bool isDir, Bookmark* record) override
    {
        calls.push_back({ path->Path(), isDir, 0, record });
        return true;
    }

    std::vector<WalkCall> calls;
    std::set<std::string> refused;
};

}  // namespace gftest
