#pragma once
// Path text helpers shared by the storage classes.

#include <string>
#include <string_view>
#include <sys/types.h>

#include <Errors.h>

namespace storage_path {

// path made absolute against the current directory; "" is B_BAD_VALUE.
status_t Absolute(const char* path, std::string* out);

// Drops trailing slashes, keeping a lone "/".
void DropTrailingSlashes(std::string* path);

// Joins a relative path to an absolute one with exactly one '/' between.
std::string Join(const std::string& dir, std::string_view leaf);

// An absolute path with "//", "." and ".." resolved and links in the folder
// part followed; the leaf is kept unless it is "." or "..".
status_t Normalize(const std::string& absolute, std::string* out);

// The real path of the folder that absolute names, links followed.
status_t RealFolder(const std::string& absolute, std::string* out);

// The text of the link at path; sizeHint is its lstat size, or 0.
status_t ReadLink(const std::string& path, off_t sizeHint, std::string* target);

// The text after the last '/' ("" for "/").
std::string_view Leaf(const std::string& path);

// The path without its last component; false for "/".
bool Parent(const std::string& path, std::string* out);

}  // namespace storage_path
