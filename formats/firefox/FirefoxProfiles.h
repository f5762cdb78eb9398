#pragma once
// Where Firefox keeps a user's profiles, and which one is the default.

#include <optional>
#include <string>
#include <vector>

// The folders that hold profiles.ini below a home folder: the Debian
// package's, the Flatpak's and the Snap's, in that order.
std::vector<std::string> FirefoxProfileRoots(const std::string& home);

// The default profile's folder of the first of those places that has one that
// exists: the profile an [Install…] section of installs.ini or profiles.ini
// names, else the one marked Default=1, else the only one.
std::optional<std::string> FindDefaultFirefoxProfile(const std::string& home);

// The places.sqlite of a chosen profile folder, or the chosen file itself.
std::string PlacesDatabaseOf(const std::string& chosen);
