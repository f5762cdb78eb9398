/*
 * Makes and reads files, links and extended attributes for tests. Failures while making things are
 * added to the running test, which continues, while the reading helpers mostly answer with an
 * empty result. The two bookmark writers at the end build on the plain helpers to lay down whole
 * sample files.
 */
#include "TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <TypeConstants.h>

namespace gftest {

void make_dir(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        ADD_FAILURE() << "cannot make " << path << ": " << error.message();
}

// Replaces what the file held. The bytes are written by length and in binary mode, so NULs and
// line ends survive; a failed open also shows up in the check.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

// Gives "" both for an empty file and for one that cannot be opened.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// Looks at the entry itself, so a link whose target is gone still counts.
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
    // Flags of 0 let the call create the attribute or replace it.
    if (setxattr(path.c_str(), full.c_str(), value.data(), value.size(), 0) != 0)
        ADD_FAILURE() << "cannot set " << full << " on " << path << ": " << strerror(errno);
}

// An attribute with an empty value gives "", a missing one gives no value.
std::optional<std::string> get_xattr(const std::string& path, const std::string& name)
{
    const std::string full = "user." + name;
    const ssize_t size = getxattr(path.c_str(), full.c_str(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    std::string value(static_cast<size_t>(size), '\0');
    // A value that changed size since the first call is not returned half read.
    if (getxattr(path.c_str(), full.c_str(), value.data(), value.size()) != size)
        return std::nullopt;
    return value;
}

// Sorted, since the file system promises no order. The "user." prefix stays on the names, and a
// failed call gives an empty list.
std::vector<std::string> list_xattrs(const std::string& path)
{
    char names[4096];
    const ssize_t size = listxattr(path.c_str(), names, sizeof(names));
    std::vector<std::string> list;
    // Steps over each name and its closing NUL; a size of -1 skips the loop.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        list.emplace_back(names + at);
    std::sort(list.begin(), list.end());
    return list;
}

// Lays the raw bytes of the type code before the data, in the machine's byte order.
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

// Unsorted on purpose: this is the order a walk through readdir meets.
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

void write_favorite(const std::string& path, const std::string& url)
{
    write_file(path, "[InternetShortcut]\r\nURL=" + url + "\r\n");
}

void write_netpositive_bookmark(
    const std::string& path, const std::string& url, const std::string& title)
{
    // The file stays empty, as all the data is in attributes, but it must exist before they can be
    // set.
    write_file(path, "");
    // The NUL is appended as a character of its own, since a std::string made from a literal stops
    // at the first NUL. set_xattr adds "user.", so the stored name is "user.haiku.BEOS:TYPE".
    set_xattr(path, "haiku.BEOS:TYPE",
        typed_value(B_STRING_TYPE, std::string("application/x-vnd.Be-bookmark") + '\0'));
    set_xattr(path, "haiku.META:url", typed_value(B_STRING_TYPE, url + '\0'));
    set_xattr(path, "haiku.META:title", typed_value(B_STRING_TYPE, title + '\0'));
}

}  // namespace gftest
