/*
 * Gives each test program a scratch folder named after it, made on the first call; the path is
 * then kept until the program ends.
 */
#include "TestScratch.h"

#include <cerrno>
#include <filesystem>

namespace gftest {

const std::string& test_scratch_root()
{
    static const std::string root = [] {
        const std::filesystem::path path
            = std::filesystem::path(GLEANFOLD_TEST_SCRATCH) / program_invocation_short_name;
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return root;
}

}  // namespace gftest
