#include "BenchKit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gfbench {

bool TakeCommonOption(int argc, char** argv, int* i, int* runs, std::string* work)
{
    if (*i + 1 >= argc)
        return false;
    if (std::strcmp(argv[*i], "--runs") == 0)
        *runs = std::max(1, std::atoi(argv[++*i]));
    else if (std::strcmp(argv[*i], "--work") == 0)
        *work = argv[++*i];
    else
        return false;
    return true;
}

StoreShape ParseShape(const char* text, bool branching)
{
    StoreShape shape = { 0, 0, 10 };
    if (branching) {
        const int fields = std::sscanf(text, "%d:%d:%d", &shape.bookmarks, &shape.folders,
            &shape.branching);
        if (fields < 2 || shape.bookmarks <= 0 || shape.folders <= 0 || shape.branching <= 0)
            Fail(std::string("a size is BOOKMARKS:FOLDERS[:BRANCHING], not \"") + text + "\"");
    } else if (std::sscanf(text, "%d:%d", &shape.bookmarks, &shape.folders) != 2
        || shape.bookmarks <= 0 || shape.folders <= 0) {
        Fail(std::string("a size is BOOKMARKS:FOLDERS, not \"") + text + "\"");
    }
    return shape;
}

}  // namespace gfbench
