#pragma once
// Files, folders, links and raw user extended attributes, written and read
// with the system's calls rather than the kits under test. A failure to write
// fails the calling test and says why.

#include <optional>
#include <string>
#include <vector>

#include <SupportDefs.h>

namespace gftest {

// The folder and any missing folders above it.
void make_dir(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);
// True for anything at path, a dangling link too.
bool exists(const std::string& path);
void make_link(const std::string& target, const std::string& link);

// Raw user extended attributes, name without the "user." prefix.
void set_xattr(const std::string& path, const std::string& name, const std::string& value);
std::optional<std::string> get_xattr(const std::string& path, const std::string& name);
// Full names ("user.…"), sorted.
std::vector<std::string> list_xattrs(const std::string& path);
// A typed attribute's raw value as stored: the 4-byte type code in the
// machine's byte order, then the data.
std::string typed_value(type_code type, const std::string& data);

// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& path);
// The names in a folder in the order the folder itself returns them.
std::vector<std::string> folder_order(const std::string& path);

// A bookmark as each store holds it: an Explorer Favorites file, and an
// empty NetPositive file whose type, URL and title are typed attributes.
void write_favorite(const std::string& path, const std::string& url);
void write_netpositive_bookmark(
    const std::string& path, const std::string& url, const std::string& title);

}  // namespace gftest
