#include "ScratchTree.h"
#include "TestScratch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

void ScratchTree::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path base = fs::path(test_scratch_root()) / "storage";
    fs::create_directories(base);
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    fs::path root = base / name;
    fs::remove_all(root);
    fs::create_directory(root);
    fRoot = fs::canonical(root).string();
}

void ScratchTree::TearDown()
{
    std::error_code ignored;
    fs::remove_all(fRoot, ignored);
}

std::string ScratchTree::At(const std::string& relative) const
{
    return relative.empty() ? fRoot : fRoot + "/" + relative;
}

void ScratchTree::MakeDir(const std::string& relative) const
{
    ASSERT_EQ(mkdir(At(relative).c_str(), 0755), 0) << relative << ": " << std::strerror(errno);
}

void ScratchTree::MakeFile(const std::string& relative, const std::string& content) const
{
    std::ofstream out(At(relative), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
}

void ScratchTree::MakeLink(const std::string& relative, const std::string& target) const
{
    ASSERT_EQ(symlink(target.c_str(), At(relative).c_str()), 0)
        << relative << ": " << std::strerror(errno);
}

std::string ScratchTree::Content(const std::string& relative) const
{
    std::string content;
    int fd = open(At(relative).c_str(), O_RDONLY);
    if (fd < 0)
        return "<" + std::string(std::strerror(errno)) + ">";
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof(chunk))) > 0)
        content.append(chunk, static_cast<size_t>(n));
    close(fd);
    return content;
}

bool RequireUserXattrs(const std::string& folder)
{
    std::string probe = folder + "/.xattr-probe";
    int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create " << probe << ": " << std::strerror(errno);
        return false;
    }
    int result = fsetxattr(fd, "user.probe", "1", 1, 0);
    int error = errno;
    close(fd);
    unlink(probe.c_str());
    if (result != 0) {
        ADD_FAILURE() << "the file system of " << folder
                      << " refuses user extended attributes (" << std::strerror(error)
                      << "); the attribute tests need one that keeps them (ext4, btrfs, xfs; "
                         "tmpfs only from Linux 6.6)";
        return false;
    }
    return true;
}

std::string RawXattr(const std::string& path, const std::string& xname)
{
    char value[70000];
    ssize_t length = lgetxattr(path.c_str(), xname.c_str(), value, sizeof(value));
    if (length < 0)
        return "<" + std::string(std::strerror(errno)) + ">";
    return std::string(value, static_cast<size_t>(length));
}

int RunInChild(const std::function<int()>& body, int seconds)
{
    pid_t child = fork();
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        _exit(body());
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
