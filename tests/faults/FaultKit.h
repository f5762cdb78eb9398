#pragma once
// What the fault cases share on top of the engine's fixture and acting as
// nobody: snapshots of whole trees to prove what an import or export left
// alone, mounts that unmount themselves, trees deeper than one system call
// reaches, and the two stores' handlers behind one switch.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

#include "EngineTest.h"
#include "Unprivileged.h"

namespace gftest {

using Lines = std::vector<std::string>;

// The system's text for an error, as the alerts show it.
std::string Reason(int error);

// Every entry below a folder (links not followed, nothing opened but plain
// files and folders): kind, mode, owner, size, times of change, content,
// link target and extended attributes. Access times are left out.
using TreeState = std::map<std::string, std::string>;
// `skipped`: absolute paths (a destination inside the folder) of which only
// the kind counts.
TreeState snapshot(const std::string& folder, const std::set<std::string>& skipped = {});
// "" when the two states are equal; otherwise one line per entry that differs.
std::string changes(const TreeState& before, const TreeState& after);

// A mount at `target` for the mount's lifetime (root only); Failure() says
// why it could not be made, "" when it was.
class ScopedMount {
public:
    ScopedMount(const std::string& source, const std::string& target, const char* type,
        unsigned long flags, const std::string& options);
    // The bind mount of `source` at `target`, read-only.
    static ScopedMount ReadOnlyBind(const std::string& source, const std::string& target);
    ScopedMount(ScopedMount&& other) noexcept;
    ~ScopedMount();
    ScopedMount& operator=(ScopedMount&&) = delete;

    const std::string& Failure() const { return fFailure; }

private:
    ScopedMount() = default;
    std::string fTarget;
    std::string fFailure;
};

// Unmounts whatever is still mounted below folder (left by a test that crashed).
void unmount_below(const std::string& folder);

// Makes folder/name/name/... with components of `component` until the path is
// longer than `length` bytes; returns the deepest path. Works below the limit
// of one system call by walking with descriptors.
std::string make_deep_tree(const std::string& folder, const std::string& component, size_t length);
// Removes folder/name and all below it, however deep (by descriptors).
void remove_tree(const std::string& folder, const std::string& name);

// Bytes read by this process so far (rchar of /proc/self/io).
unsigned long long bytes_read_so_far();

enum class Store { NetPositive, Explorer };
const char* store_name(Store store);

// The stores' handlers behind one switch; the records go to BookHandler.
bool import_store(Store store, const std::string& source);
bool export_store(Store store, const std::string& destination);

// The records as "level title [url]" lines ("level title/" for a folder), sorted.
std::vector<std::string> record_lines();
// The alerts seen, as "TITLE: text" lines, sorted.
std::vector<std::string> alert_lines(const std::vector<ToldAlert>& alerts);

// A test with its own scratch tree: mounts a crashed run left behind are gone first.
class FaultTest : public EngineTest {
protected:
    void SetUp() override;

    // A NetPositive bookmark file as the store holds it.
    void WriteNetPositiveBookmark(
        const std::string& path, const std::string& url, const std::string& title);
    // An Explorer Favorites file as the store writes it.
    void WriteFavorite(const std::string& path, const std::string& url);
    // The same little store in either format: F/{x, G/{y}}, top.
    void MakeStore(Store store, const std::string& folder);
};

}  // namespace gftest
