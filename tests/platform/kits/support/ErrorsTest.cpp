#include <Errors.h>

#include <gtest/gtest.h>

#include <cstring>

// Alert texts show strerror() of our codes, so each must carry the system's own text.
TEST(Errors, CodesHaveTheSystemsText)
{
    EXPECT_STREQ(std::strerror(B_ENTRY_NOT_FOUND), std::strerror(ENOENT));
    EXPECT_STREQ(std::strerror(B_FILE_EXISTS), "File exists");
    EXPECT_STREQ(std::strerror(B_PERMISSION_DENIED), "Permission denied");
    EXPECT_NE(B_NO_INIT, B_BAD_VALUE);
    EXPECT_NE(B_NO_INIT, B_OK);
}
