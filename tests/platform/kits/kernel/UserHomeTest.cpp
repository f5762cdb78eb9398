// The user's home folder comes from the password database, never from $HOME.
#include <gtest/gtest.h>

#include <UserHome.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The sixth field of the user's line, as getent(1) reads the database.
std::string HomeByGetent()
{
    const std::string command = "getent passwd " + std::to_string(getuid()) + " | cut -d: -f6";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '/'))
        out.pop_back();
    return out;
}

TEST(UserHome, IsThePasswordDatabasesEntryWhateverTheEnvironmentSays)
{
    const std::string expected = HomeByGetent();
    if (expected.empty())
        GTEST_SKIP() << "getent knows no home folder for uid " << getuid();
    ASSERT_EQ(setenv("HOME", "/nonexistent/elsewhere", 1), 0);
    EXPECT_EQ(user_home_folder(), expected);
    // Looked up once: the same text every time.
    EXPECT_EQ(user_home_folder(), user_home_folder());
}

}  // namespace
