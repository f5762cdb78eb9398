// The wizard's tests give the user a home folder of their own, one per test
// process, so that the default stores below it are there only when a test
// makes them, whatever the home of the user running the tests holds. Linked
// into the test, this replaces the password-database lookup of the kernel kit.
#include <UserHome.h>

#include "TestScratch.h"

#include <unistd.h>

#include <string>

const char* user_home_folder()
{
    static const std::string home
        = gftest::test_scratch_root() + "/home-" + std::to_string(getpid());
    return home.c_str();
}
