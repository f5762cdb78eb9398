/*
 * Finds the user's home folder once, tidies it to an absolute path and hands out the same text on
 * each call.
 */
#include "UserHome.h"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string LookUpHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 4096);
    passwd entry {};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles until it does.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    std::string_view home = found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
    // Keeps a lone slash: "/home/a//" becomes "/home/a", while "/" stays.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    if (home.empty() || home.front() != '/')
        return std::string(1, '/');
    return std::string(home);
}

}  // namespace

const char* user_home_folder()
{
    static const std::string home = LookUpHome();
    return home.c_str();
}
