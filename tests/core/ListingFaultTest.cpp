// A folder whose listing fails part way. No real file system fails on demand,
// so this test binary puts its own getdents64() in front of the C library's.

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include <Path.h>

#include <DirList.h>
#include <FolderWalks.h>

#include "EngineTest.h"
#include "WalkTestHandler.h"

using namespace gftest;

namespace {

std::string gFailingFolder;     // the listing of this folder fails ...
int gEntriesBeforeFailure = 0;  // ... after this many names (".", ".." included)
int gEntriesGiven = 0;
int gNamesGiven = 0;  // of those, the ones other than "." and ".."

std::string FolderOf(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof(target) - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

bool IsDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

extern "C" ssize_t getdents64(int fd, void* buffer, size_t size)
{
    using Getdents = ssize_t (*)(int, void*, size_t);
    static Getdents real = reinterpret_cast<Getdents>(dlsym(RTLD_NEXT, "getdents64"));
    if (gFailingFolder.empty() || FolderOf(fd) != gFailingFolder)
        return real(fd, buffer, size);
    if (gEntriesGiven >= gEntriesBeforeFailure) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = real(fd, buffer, size);
    if (got <= 0)
        return got;
    // No more entries than come before the failure; the next call goes on
    // after the last one handed out, and fails.
    char* bytes = static_cast<char*>(buffer);
    ssize_t kept = 0;
    off64_t next = 0;
    while (kept < got && gEntriesGiven < gEntriesBeforeFailure) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(bytes + kept);
        gEntriesGiven++;
        if (!IsDotOrDotDot(entry->d_name))
            gNamesGiven++;
        kept += entry->d_reclen;
        next = entry->d_off;
    }
    if (kept < got)
        lseek(fd, next, SEEK_SET);
    return kept;
}

namespace {

class ListingFault : public EngineTest {
protected:
    void TearDown() override
    {
        gFailingFolder.clear();
        EngineTest::TearDown();
    }
};

TEST_F(ListingFault, EndsThatFolderOnceWithAnAlert)
{
    const std::string s = At("S");
    make_dir(s + "/G");
    for (const char* name : { "c1", "c2", "c3", "c4" })
        write_file(s + "/G/" + name, "");
    write_file(s + "/a", "");
    write_file(s + "/b", "");
    gFailingFolder = s + "/G";
    gEntriesBeforeFailure = 4;  // ".", ".." and names, in whatever order
    gEntriesGiven = gNamesGiven = 0;

    WalkTestHandler handler;
    BPath path(s.c_str());
    EXPECT_TRUE(ImportDir(&path, &handler));

    std::set<std::string> seen;
    size_t insideG = 0;
    for (const WalkCall& call : handler.calls) {
        EXPECT_TRUE(seen.insert(call.path).second) << "handled twice: " << call;
        if (call.path.rfind(s + "/G/", 0) == 0)
            insideG++;
    }
    EXPECT_EQ(insideG, static_cast<size_t>(gNamesGiven)) << "the names listed before the failure";
    EXPECT_LT(gNamesGiven, 4);
    EXPECT_TRUE(seen.count(s + "/a") && seen.count(s + "/b")) << "S goes on after G";
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
    EXPECT_EQ(fAlerts.seen[0].text, std::string("Could not get directory:\n") + strerror(EIO));
    EXPECT_EQ(directoryList->depth, 0u);
}

TEST_F(ListingFault, OfTheTopFolderEndsTheWalkWithFalse)
{
    const std::string s = At("S");
    make_dir(s);
    write_file(s + "/a", "");
    gFailingFolder = s;
    gEntriesBeforeFailure = 0;
    gEntriesGiven = gNamesGiven = 0;

    WalkTestHandler handler;
    BPath path(s.c_str());
    EXPECT_FALSE(ImportDir(&path, &handler));
    EXPECT_TRUE(handler.calls.empty());
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].text, std::string("Could not get directory:\n") + strerror(EIO));
}

}  // namespace
