/*
 * Supports engine tests with scripted alerts, captured output, a scratch folder per test and
 * helpers for files and extended attributes. The alert and output classes work by lifetime: the
 * constructor puts a replacement in place and the destructor restores what was there. EngineTest
 * makes a new BookHandler before each test and deletes it afterwards, and its record methods work
 * directly on that handler's list. Most helpers report trouble as a test failure and carry on.
 */
#include "EngineTestKit.h"
#include "TestScratch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExportProgress.h>

namespace engine_test {

ScriptedAlerts::ScriptedAlerts()
    : fPrevious(set_alert_presenter(this))
{
}

// Restores the presenter found at construction, so nested objects must go in the reverse order of
// their making.
ScriptedAlerts::~ScriptedAlerts()
{
    set_alert_presenter(fPrevious);
}

// Gives every request the same answer until the test changes it, and keeps the requests in the
// order they came.
int32 ScriptedAlerts::PresentAlert(const AlertRequest& request)
{
    seen.push_back(request);
    return answer;
}

CapturedStdout::CapturedStdout()
{
    // Text buffered before the capture must reach the old output, or it would end up in the file.
    fflush(stdout);
    fFile = test_scratch_root() + "/stdout." + std::to_string(getpid());
    const int fd = open(fFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        ADD_FAILURE() << "cannot capture standard output: " << strerror(errno);
    fSaved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    // Descriptor 1 now refers to the file as well and keeps it open.
    close(fd);
}

CapturedStdout::~CapturedStdout()
{
    if (fSaved >= 0)
        Take();
}

// Ends the capture. fSaved set to -1 marks that, so a second call gives "" and the destructor does
// nothing more.
std::string CapturedStdout::Take()
{
    if (fSaved < 0)
        return "";
    // Flushed while descriptor 1 is still the file; later, the buffered rest would go to the real
    // output.
    fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
    fSaved = -1;
    std::string text = read_file(fFile);
    unlink(fFile.c_str());
    return text;
}

void EngineTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would make nested folders:
    // "Suite/Case/0" becomes "Suite_Case_0".
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path root = std::filesystem::path(test_scratch_root()) / name;
    // A failed run leaves its folder behind, so the old one is cleared first.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The walks hand out resolved paths; so must the expectations.
    fRoot = std::filesystem::canonical(root).string();
    delete BookHandler;
    BookHandler = new BookmarkHandler();
    set_export_progress(nullptr);
}

void EngineTest::TearDown()
{
    delete BookHandler;
    BookHandler = nullptr;
    // After a failure the files stay for a look at them.
    if (!HasFailure())
        std::filesystem::remove_all(fRoot);
}

std::string EngineTest::At(const std::string& relative) const
{
    return relative.empty() ? fRoot : fRoot + "/" + relative;
}

void EngineTest::RequireUserAttributes() const
{
    const std::string probe = At(".xattr-probe");
    write_file(probe, "");
    const int result = setxattr(probe.c_str(), "user.gleanfold.probe", "x", 1, 0);
    // Saved before unlink, which may change errno.
    const int error = errno;
    unlink(probe.c_str());
    ASSERT_EQ(result, 0) << "the file system under " << fRoot
                         << " refuses user extended attributes (" << strerror(error)
                         << "); these tests need a file system that keeps them";
}

std::vector<Bookmark*> EngineTest::Records() const
{
    std::vector<Bookmark*> records;
    for (int32 i = 0; i < BookHandler->bookmarks.CountItems(); i++)
        records.push_back(static_cast<Bookmark*>(BookHandler->bookmarks.ItemAt(i)));
    return records;
}

// Puts the record straight on the list, with level as given. Note the order: Bookmark takes url
// before title, this method title before url.
Bookmark* EngineTest::Add(const char* title, const char* url, bool isDir, uint32 level)
{
    Bookmark* record = new Bookmark(url, title, "", "", "", "", "", isDir, level);
    BookHandler->bookmarks.AddItem(record);
    return record;
}

void EngineTest::ClearRecords()
{
    // Records() returns a copy of the pointers, so the loop does not walk the list itself.
    // MakeEmpty then drops the pointers, which no longer lead to records.
    for (Bookmark* record : Records())
        delete record;
    BookHandler->bookmarks.MakeEmpty();
}

void make_dir(const std::string& path)
{
    std::filesystem::create_directories(path);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

// A file that cannot be opened reads as "", the same as an empty one, and no failure is reported.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// lstat does not follow links, so a link to nothing exists too.
bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

void make_link(const std::string& target, const std::string& link)
{
    if (symlink(target.c_str(), link.c_str()) != 0)
        ADD_FAILURE() << "cannot link " << link << ": " << strerror(errno);
}

void set_xattr(const std::string& path, const std::string& name, const std::string& value)
{
    const std::string full = "user." + name;
    if (setxattr(path.c_str(), full.c_str(), value.data(), value.size(), 0) != 0)
        ADD_FAILURE() << "cannot set " << full << " on " << path << ": " << strerror(errno);
}

// Asks for the size first and then for the value. Nothing is returned if the attribute is missing
// or its size changed in between; an empty value comes back as "".
std::optional<std::string> get_xattr(const std::string& path, const std::string& name)
{
    const std::string full = "user." + name;
    const ssize_t size = getxattr(path.c_str(), full.c_str(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    std::string value(static_cast<size_t>(size), '\0');
    if (getxattr(path.c_str(), full.c_str(), value.data(), value.size()) != size)
        return std::nullopt;
    return value;
}

// The names keep their "user." prefix, which set_xattr and get_xattr add themselves. A failed
// call, also for names of more than 4096 bytes together, gives an empty list.
std::vector<std::string> list_xattrs(const std::string& path)
{
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof(names));
    std::vector<std::string> list;
    // Each name ends in a NUL: for "user.a" and "user.b" size is 14, and at goes 0, 7, 14.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        list.emplace_back(names + at);
    std::sort(list.begin(), list.end());
    return list;
}

// The type code comes first, in the machine's own byte order, then the data.
std::string typed_value(type_code type, const std::string& data)
{
    std::string value(sizeof(type), '\0');
    std::memcpy(value.data(), &type, sizeof(type));
    return value + data;
}

std::vector<std::string> folder_names(const std::string& path)
{
    std::vector<std::string> names = folder_order(path);
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order in which the file system hands out the names, for tests that compare a walk with
// it; folder_names sorts them.
std::vector<std::string> folder_order(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        ADD_FAILURE() << "cannot list " << path;
        return names;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

}  // namespace engine_test
