// A link at the chosen destination is followed into the file it names, but in
// a sticky folder that anyone may write to (/tmp) only when the exporting user
// or the folder's owner made it: another user's link there would turn the
// export onto any file of this user.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "NetscapeExportKit.h"
#include "Unprivileged.h"

using namespace gftest;

namespace {

using Lines = std::vector<std::string>;

enum class LinkOwner { Exporter, FolderOwner, OtherUser };

struct LinkCase {
    const char* name;
    mode_t folderMode;
    LinkOwner owner;
    bool followed;
};

const LinkCase kLinkCases[] = {
    { "AnotherUsersLinkInAStickyFolderIsRefused", 01777, LinkOwner::OtherUser, false },
    { "TheUsersOwnLinkInAStickyFolderIsFollowed", 01777, LinkOwner::Exporter, true },
    { "TheFolderOwnersLinkInAStickyFolderIsFollowed", 01777, LinkOwner::FolderOwner, true },
    { "AnotherUsersLinkInAFolderWithoutStickyBitIsFollowed", 0777, LinkOwner::OtherUser, true },
};

class NetscapeLink : public NetscapeExport, public ::testing::WithParamInterface<LinkCase> { };

TEST_P(NetscapeLink, DestinationLinkIsFollowedAsTheKernelWouldForOtherUsersLinks)
{
    if (!is_root())
        GTEST_SKIP() << "making a link of another user takes root";
    const LinkCase& test = GetParam();
    ReachableFolder base;
    ASSERT_EQ(base.Failure(), "");
    const UserIds exporter = nobody();
    // The exporter's own file, in a folder of its own; the shared folder is root's.
    const std::string own = base.Path() + "/own";
    const std::string victim = own + "/victim.html";
    make_dir(own);
    const std::string before = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                               "<DT><A HREF=\"http://mine/\">Mine</A>\n</DL>\n";
    write_file(victim, before);
    ASSERT_EQ(chown(own.c_str(), exporter.uid, exporter.gid), 0);
    ASSERT_EQ(chown(victim.c_str(), exporter.uid, exporter.gid), 0);
    const std::string shared = base.Path() + "/shared";
    make_dir(shared);
    ASSERT_EQ(chmod(shared.c_str(), test.folderMode), 0);
    const std::string link = shared + "/bookmarks.html";
    make_link(victim, link);
    const uid_t owner = test.owner == LinkOwner::Exporter ? exporter.uid
        : test.owner == LinkOwner::FolderOwner            ? 0
                                                          : exporter.uid + 1000;
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);

    Add("New", "http://new/", false, 0);
    // 1: exported; 2: one alert; 4: it names the link and where it leads.
    const int outcome = run_in_child(
        [&] {
            if (!become_nobody())
                return 100;
            const int exported = Export(link) ? 1 : 0;
            const bool one = fAlerts.seen.size() == 1;
            const bool names = one && fAlerts.seen[0].text.find(link) != std::string::npos
                && fAlerts.seen[0].text.find(victim) != std::string::npos;
            return exported | (one ? 2 : 0) | (names ? 4 : 0) | (fAlerts.seen.size() > 1 ? 8 : 0);
        },
        60);
    if (test.followed) {
        EXPECT_EQ(outcome, 1);
        EXPECT_EQ(FileOutline(victim), (Lines { "B Mine <http://mine/>", "B New <http://new/>" }));
    } else {
        EXPECT_EQ(outcome, 2 | 4);
        EXPECT_EQ(read_file(victim), before);
    }
    EXPECT_EQ(folder_names(shared), Lines { "bookmarks.html" });
    struct stat status;
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link itself is never replaced";
}

// A hard link is no link to follow: the chosen name gets the new file, the
// file's other name keeps the old one.
TEST_F(NetscapeExport, AHardLinkedDestinationIsReplacedUnderTheChosenNameOnly)
{
    const std::string before = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                               "<DT><A HREF=\"http://mine/\">Mine</A>\n</DL>\n";
    write_file(At("other.html"), before);
    ASSERT_EQ(link(At("other.html").c_str(), At("bookmarks.html").c_str()), 0);
    Add("New", "http://new/", false, 0);
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")),
        (Lines { "B Mine <http://mine/>", "B New <http://new/>" }));
    EXPECT_EQ(read_file(At("other.html")), before);
    EXPECT_TRUE(fAlerts.seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NetscapeLink, ::testing::ValuesIn(kLinkCases),
    [](const ::testing::TestParamInfo<LinkCase>& linkCase) { return linkCase.param.name; });

}  // namespace
