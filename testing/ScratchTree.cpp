/*
 * Gives each test an empty folder named after it under the scratch root, and file helpers that
 * take paths relative to it. SetUp must run before the helpers, since it sets the fRoot they build
 * on. The folder is removed after a test that passed and kept after one that failed.
 */
#include "ScratchTree.h"
#include "TestFiles.h"
#include "TestScratch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gftest {

std::string ScratchTree::FolderOfThisTest()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised cases are named "Suite/Case/0".
    std::replace(name.begin(), name.end(), '/', '_');
    return test_scratch_root() + "/" + name;
}

void ScratchTree::SetUp()
{
    const fs::path root = FolderOfThisTest();
    fs::remove_all(root);
    fs::create_directories(root);
    // canonical needs an existing path, so it comes after the folder is made. Paths from At then
    // compare equal to resolved ones.
    fRoot = fs::canonical(root).string();
}

void ScratchTree::TearDown()
{
    if (HasFailure())
        return;
    std::error_code error;
    // With an error code a failed removal is reported instead of thrown.
    fs::remove_all(fRoot, error);
    if (error)
        ADD_FAILURE() << "cannot remove " << fRoot << ": " << error.message();
}

std::string ScratchTree::At(const std::string& relative) const
{
    return relative.empty() ? fRoot : fRoot + "/" + relative;
}

void ScratchTree::MakeDir(const std::string& relative) const
{
    make_dir(At(relative));
}

void ScratchTree::MakeFile(const std::string& relative, const std::string& content) const
{
    write_file(At(relative), content);
}

// The link's own place comes first here, its target second; make_link takes them the other way
// round. The target is stored as given, not placed under fRoot.
void ScratchTree::MakeLink(const std::string& relative, const std::string& target) const
{
    make_link(target, At(relative));
}

std::string ScratchTree::Content(const std::string& relative) const
{
    // read_file gives "" for a missing file too, so opening first tells the cases apart: a missing
    // file yields the error text in angle brackets.
    const int fd = open(At(relative).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<" + std::string(std::strerror(errno)) + ">";
    close(fd);
    return read_file(At(relative));
}

}  // namespace gftest
