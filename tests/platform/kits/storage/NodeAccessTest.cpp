#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "ScratchTree.h"
#include "TestFiles.h"
#include "Unprivileged.h"
#include "UserXattrs.h"

using namespace gftest;

namespace {

class NodeAccessTest : public ScratchTree { };

}  // namespace

// A node opens on a file its user may not read; the attribute calls then
// report the system's refusal instead of pretending.
TEST_F(NodeAccessTest, UnreadableFileOpensAsNode)
{
    if (!is_root())
        GTEST_SKIP() << "needs root to look at a file as another user";
    // A folder the other user can reach wherever the checkout lies.
    const ReachableFolder folder;
    ASSERT_EQ(folder.Failure(), "");
    if (!require_user_xattrs(folder.Path()))
        return;
    if (!reachable_unprivileged(folder.Path()))
        GTEST_SKIP() << "the user nobody cannot reach " << folder.Path();
    const std::string path = folder.Path() + "/secret";
    write_file(path, "data");
    {
        BNode owner(path.c_str());
        ASSERT_EQ(owner.WriteAttr("META:url", B_STRING_TYPE, 0, "u", 1), 1);
    }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    const UserIds other = nobody();
    int result = run_in_child(
        [&] {
            if (setegid(other.gid) != 0 || seteuid(other.uid) != 0)
                return 10;
            if (BFile(path.c_str(), B_READ_ONLY).InitCheck() != B_PERMISSION_DENIED)
                return 11;  // the file really is unreadable for this user
            BNode node(path.c_str());
            if (node.InitCheck() != B_OK)
                return 12;
            struct stat st;
            if (node.GetStat(&st) != B_OK || st.st_size != 4)
                return 13;
            char buffer[4] = { '#', '#', '#', '#' };
            if (node.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, 4) != -B_PERMISSION_DENIED)
                return 14;
            if (buffer[0] != '#')
                return 15;
            if (node.WriteAttr("META:url", B_STRING_TYPE, 0, "v", 1) != -B_PERMISSION_DENIED)
                return 16;
            return 0;
        },
        10);
    EXPECT_EQ(result, 0) << "step that failed: see the return codes in the child";
}

// Opening a node on a FIFO must not wait for a writer.
TEST_F(NodeAccessTest, FifoOpensWithoutBlocking)
{
    const std::string path = At("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    int result = run_in_child(
        [&] {
            BNode node(path.c_str());
            if (node.InitCheck() != B_OK)
                return 1;
            struct stat st;
            if (node.GetStat(&st) != B_OK || !S_ISFIFO(st.st_mode))
                return 2;
            // Linux keeps user attributes on files and folders only, and says so.
            char buffer[4];
            if (node.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, 4) != -B_ENTRY_NOT_FOUND)
                return 3;
            if (node.WriteAttr("META:url", B_STRING_TYPE, 0, "u", 1) != -B_NOT_ALLOWED)
                return 4;
            return 0;
        },
        5);
    EXPECT_EQ(result, 0) << (result == -1 ? "opening the FIFO blocked" : "a check failed");
}

// A file system without user attributes answers with its error, never a silent success.
TEST_F(NodeAccessTest, RefusedAttributesAreReported)
{
    const char* procFile = "/proc/self/status";
    if (setxattr(procFile, "user.probe", "1", 1, 0) == 0 || errno != ENOTSUP)
        GTEST_SKIP() << procFile << " does not refuse user attributes with ENOTSUP here";
    BNode node(procFile);
    ASSERT_EQ(node.InitCheck(), B_OK);
    char buffer[4] = {};
    EXPECT_EQ(node.WriteAttr("META:url", B_STRING_TYPE, 0, "u", 1), -B_UNSUPPORTED);
    EXPECT_EQ(node.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, 4), -B_UNSUPPORTED);
    attr_info info;
    EXPECT_EQ(node.GetAttrInfo("META:url", &info), B_UNSUPPORTED);
}
