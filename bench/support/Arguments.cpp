#include "BenchKit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gfbench {

void ParseArguments(int argc, char** argv, bool branching, Arguments* arguments,
    const std::function<bool(char** argv, int* i)>& option)
{
    for (int i = 1; i < argc; i++) {
        const bool valued = std::strncmp(argv[i], "--", 2) == 0 && i + 1 < argc;
        if (valued && std::strcmp(argv[i], "--runs") == 0)
            arguments->runs = std::max(1, std::atoi(argv[++i]));
        else if (valued && std::strcmp(argv[i], "--work") == 0)
            arguments->work = argv[++i];
        else if (!(valued && option && option(argv, &i)))
            arguments->shapes.push_back(ParseShape(argv[i], branching));
    }
}

StoreShape ParseShape(const char* text, bool branching)
{
    StoreShape shape = { 0, 0, 10 };
    if (branching) {
        const int fields
            = std::sscanf(text, "%d:%d:%d", &shape.bookmarks, &shape.folders, &shape.branching);
        if (fields < 2 || shape.bookmarks <= 0 || shape.folders <= 0 || shape.branching <= 0)
            Fail(std::string("a size is BOOKMARKS:FOLDERS[:BRANCHING], not \"") + text + "\"");
    } else if (std::sscanf(text, "%d:%d", &shape.bookmarks, &shape.folders) != 2
        || shape.bookmarks <= 0 || shape.folders <= 0) {
        Fail(std::string("a size is BOOKMARKS:FOLDERS, not \"") + text + "\"");
    }
    return shape;
}

}  // namespace gfbench
