// Exports that do not run alone or do not run to their end: a process killed
// at any moment of an export leaves only complete bookmarks, which the next
// export completes into the whole tree; two exports of the same records into
// one destination at once give the tree of one.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <TypeConstants.h>

#include <FolderWalks.h>

#include "FaultKit.h"

using namespace gftest;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 4;
constexpr int kPerFolder = 250;

std::string UrlOf(int folder, int index)
{
    return "http://f" + std::to_string(folder) + ".example/" + std::to_string(index);
}

// What the tree holds: one line per entry, "path/" for a folder, "path url"
// for a complete bookmark and "path INCOMPLETE ..." for anything else.
Lines Describe(Store store, const std::string& d)
{
    Lines lines;
    for (const auto& item : fs::recursive_directory_iterator(d)) {
        const std::string path = item.path().string().substr(d.size() + 1);
        if (item.is_symlink()) {
            lines.push_back(path + " INCOMPLETE link");
        } else if (item.is_directory()) {
            lines.push_back(path + "/");
        } else if (store == Store::Explorer) {
            const std::string content = read_file(item.path().string());
            const std::string head = "[InternetShortcut]\t\nURL=";
            const bool whole = content.size() > head.size() + 2
                && content.compare(0, head.size(), head) == 0
                && content.compare(content.size() - 2, 2, "\t\n") == 0;
            lines.push_back(path
                + (whole ? " " + content.substr(head.size(), content.size() - head.size() - 2)
                         : " INCOMPLETE " + content));
        } else {
            const std::string p = item.path().string();
            const auto url = get_xattr(p, "haiku.META:url");
            const bool whole = get_xattr(p, "haiku.BEOS:TYPE")
                && get_xattr(p, "haiku.BEOS:PREF_APP") && url && get_xattr(p, "haiku.META:title")
                && url->size() > 4;
            lines.push_back(
                path + (whole ? " " + url->substr(4, url->size() - 5) : " INCOMPLETE attributes"));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Makes this (forked) process's file systems look as if they had no unnamed
// files: openat with O_TMPFILE fails with EOPNOTSUPP, as on a file system
// without them, so bookmarks go the way of a hidden name and a rename.
bool RefuseUnnamedFiles()
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program
        = { static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter };
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// A line of Describe() for a file under a hidden temporary name.
bool IsHiddenTemporary(const std::string& line)
{
    return line.compare(0, 11, ".gleanfold-") == 0
        || line.find("/.gleanfold-") != std::string::npos;
}

enum class Mode { Root, Nobody, NoUnnamedFiles };

class InterruptedExport : public FaultTest {
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        RequireUserAttributes();
        // The exports run as nobody, whatever the checkout's parent folders allow.
        ASSERT_EQ(fScratch.Failure(), "");
        for (int f = 0; f < kFolders; f++) {
            Add(("Folder " + std::to_string(f)).c_str(), "", true, 0);
            // Titles that clash: every tenth bookmark has the same one.
            for (int i = 0; i < kPerFolder; i++)
                Add(("b" + std::to_string(i % 25)).c_str(), UrlOf(f, i).c_str(), false, 1);
        }
    }

    // A child that exports into d, as `ordinary` the user nobody; started
    // when `start` (a pipe's read end, or -1) gets a byte.
    pid_t StartExport(Store to, const std::string& d, Mode mode, int start = -1)
    {
        const pid_t child = fork();
        if (child == 0) {
            // The handlers' traces are of no interest here.
            const int null = open("/dev/null", O_WRONLY);
            if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
                _exit(6);
            if (mode == Mode::Nobody && !become_nobody())
                _exit(3);
            if (mode == Mode::NoUnnamedFiles && !RefuseUnnamedFiles())
                _exit(5);
            char byte;
            if (start >= 0 && read(start, &byte, 1) != 1)
                _exit(4);
            const bool result = export_store(to, d);
            _exit(result && fAlerts.seen.empty() ? 0 : 1);
        }
        return child;
    }

    static int Wait(pid_t child)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    std::string MakeDestination(const std::string& name)
    {
        const std::string d = fScratch.Path() + "/" + name;
        make_dir(d);
        if (is_root()) {
            EXPECT_EQ(chown(d.c_str(), nobody().uid, nobody().gid), 0);
        }
        return d;
    }

    ReachableFolder fScratch;
};

TEST_F(InterruptedExport, AKillAtAnyMomentLeavesOnlyCompleteBookmarksAndTheNextExportCompletes)
{
    for (Mode mode : { Mode::Root, Mode::Nobody, Mode::NoUnnamedFiles }) {
        const char* modeName = mode == Mode::Root ? "root"
            : mode == Mode::Nobody                ? "nobody"
                                                  : "hidden-names";
        for (Store to : { Store::NetPositive, Store::Explorer }) {
            SCOPED_TRACE(std::string(store_name(to)) + " as " + modeName);
            const std::string tag = std::string(store_name(to)) + "-" + modeName;
            const std::string whole = MakeDestination("whole-" + tag);
            const auto begin = std::chrono::steady_clock::now();
            ASSERT_EQ(Wait(StartExport(to, whole, mode)), 0) << "an export left alone";
            const auto duration = std::chrono::steady_clock::now() - begin;
            const Lines expected = Describe(to, whole);
            ASSERT_EQ(expected.size(), static_cast<size_t>(kFolders * (kPerFolder + 1)));

            constexpr int kKills = 12;
            for (int kill = 0; kill < kKills; kill++) {
                const std::string d = MakeDestination("killed-" + tag + "-" + std::to_string(kill));
                const pid_t child = StartExport(to, d, mode);
                std::this_thread::sleep_for(duration * kill / kKills);
                ::kill(child, SIGKILL);
                Wait(child);
                // Only whole bookmarks, and with hidden names at most the one in
                // hand of each worker, each in a folder of its own.
                std::set<std::string> hiddenIn;
                size_t hidden = 0;
                for (const std::string& line : Describe(to, d)) {
                    if (IsHiddenTemporary(line)) {
                        hidden++;
                        hiddenIn.insert(line.substr(0, line.rfind('/') + 1));
                    } else {
                        EXPECT_EQ(line.find("INCOMPLETE"), std::string::npos) << line;
                    }
                }
                const size_t inHand = static_cast<size_t>(std::max<int32>(walk_threads(), 1));
                EXPECT_LE(hidden, mode == Mode::NoUnnamedFiles ? inHand : 0u);
                EXPECT_EQ(hiddenIn.size(), hidden) << "two hidden files in one folder";
                // The next export writes what is missing, removes what was left, and
                // writes nothing twice.
                EXPECT_EQ(Wait(StartExport(to, d, mode)), 0);
                EXPECT_EQ(Describe(to, d), expected) << "after the kill at " << kill;
            }
        }
    }
}

TEST_F(InterruptedExport, TwoExportsAtOnceGiveTheTreeOfOne)
{
    for (Store to : { Store::NetPositive, Store::Explorer }) {
        SCOPED_TRACE(store_name(to));
        const std::string one = MakeDestination(std::string("one-") + store_name(to));
        ASSERT_EQ(Wait(StartExport(to, one, Mode::Root)), 0);
        const Lines expected = Describe(to, one);
        for (int round = 0; round < 3; round++) {
            const std::string d = MakeDestination(
                std::string("two-") + store_name(to) + "-" + std::to_string(round));
            int gate[2];
            ASSERT_EQ(pipe(gate), 0);
            const pid_t first = StartExport(to, d, Mode::Root, gate[0]);
            const pid_t second = StartExport(to, d, Mode::Root, gate[0]);
            ASSERT_EQ(write(gate[1], "go", 2), 2);
            close(gate[0]);
            close(gate[1]);
            EXPECT_EQ(Wait(first), 0);
            EXPECT_EQ(Wait(second), 0);
            EXPECT_EQ(Describe(to, d), expected) << "round " << round;
        }
    }
}

}  // namespace
