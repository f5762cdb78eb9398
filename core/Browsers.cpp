#include "Browsers.h"

#include <string>

#include <UserHome.h>

namespace {

// The platform's settings live below the home folder; on Linux that is the
// user's home directory.
std::string InHome(const char* relative)
{
    const std::string home = user_home_folder();
    return (home == "/" ? std::string() : home) + relative;
}

const std::string sNetPositiveFolder = InHome("/config/settings/NetPositive/Bookmarks");
const std::string sOperaFile = InHome("/config/settings/Opera/Opera.adr");

}  // namespace

const char* const PATH_NETPOSITIVE = sNetPositiveFolder.c_str();
const char* const PATH_NETSCAPE = "<Netscape-Dir>/User/Bookmarks";
const char* const PATH_EXPLORER = "<C:/WINDOWS>/Favorites";
const char* const PATH_OPERA = sOperaFile.c_str();
