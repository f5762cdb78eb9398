#pragma once
// The one check that a file system keeps user extended attributes, which the
// NetPositive store and the storage kit's attributes need.

#include <string>

namespace gftest {

// "" when a file made in folder takes a user attribute; otherwise why not.
std::string user_xattrs_error(const std::string& folder);

// The same, in the words every test that needs them reports.
std::string user_xattrs_refused(const std::string& folder);

// Fails the calling test with that reason when folder refuses them; true when it keeps them.
bool require_user_xattrs(const std::string& folder);

}  // namespace gftest
