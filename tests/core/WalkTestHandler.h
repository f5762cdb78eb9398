#pragma once
// A handler that only records how the walks call it.

#include <cstring>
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
    bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level) override
    {
        // The walk hands over the entry by its name, as the path ends.
        if (name != nullptr && std::strcmp(name, path->Leaf()) != 0)
            namesApart.push_back(path->Path());
        if (folder == nullptr)
            withoutFolder.push_back(path->Path());
        calls.push_back({ path->Path(), isDir, level, nullptr });
        // A walk that handles entries over and over is cut short here.
        if (calls.size() > 200)
            return false;
        return refused.count(path->Path()) == 0;
    }

    // The export halves, both on the walking thread: with no memory of names
    // the walk writes on no worker.
    ExportOutcome MakeFolder(BDirectory*, status_t, BPath* path, const Bookmark& record,
        std::unique_ptr<BDirectory>*) override
    {
        calls.push_back({ path->Path(), true, 0, &record });
        return {};
    }

    ExportOutcome WriteBookmark(BDirectory*, status_t, const BPath& path, const Bookmark& record,
        ExportFolderNames*, PreparedBookmark*) const override
    {
        calls.push_back({ path.Path(), false, 0, &record });
        return {};
    }

    mutable std::vector<WalkCall> calls;
    std::set<std::string> refused;
    // Entries handed over without their open folder, or by another name than the path's.
    std::vector<std::string> withoutFolder;
    std::vector<std::string> namesApart;
};

}  // namespace gftest
