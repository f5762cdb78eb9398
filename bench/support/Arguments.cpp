/*
 * Turns a benchmark's command line into a run count, a work folder and store sizes. ParseArguments
 * sorts the words and hands whatever no option claims to ParseShape, which rejects bad sizes
 * through Fail. StartStoreBench builds on both, then makes the work folder and reports the setup.
 */
#include "BenchKit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gfbench {

// The option callback sees neither --runs nor --work, and must itself step i onto the value it
// takes.
void ParseArguments(int argc, char** argv, bool branching, Arguments* arguments,
    const std::function<bool(char** argv, int* i)>& option)
{
    for (int i = 1; i < argc; i++) {
        // An option counts only with a word after it; a trailing --runs or an unknown option falls
        // through to ParseShape, which refuses it as a size.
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
        // Two fields are enough: 100:10 leaves branching at the 10 set above.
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

StoreBenchSetup StartStoreBench(int argc, char** argv, const std::string& defaultWork,
    const std::string& name, StoreShape fallback)
{
    Arguments arguments;
    arguments.work = defaultWork;
    ParseArguments(argc, argv, false, &arguments);
    StoreBenchSetup setup;
    setup.runs = arguments.runs;
    setup.shapes = arguments.shapes;
    if (setup.shapes.empty())
        setup.shapes.push_back(fallback);
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::create_directories(arguments.work, failed);
    fs::path work;
    // canonical needs an existing path, so the folder is made first. Each step runs only if the
    // last succeeded, so failed keeps the first error.
    if (!failed)
        work = fs::canonical(arguments.work, failed) / name;
    if (!failed)
        fs::create_directories(work, failed);
    if (failed)
        Fail("cannot make the work folder " + (fs::path(arguments.work) / name).string() + ": "
            + failed.message());
    setup.work = work.string();
    std::fprintf(Report(), "median of %d runs each, seconds; work folder %s\n", setup.runs,
        setup.work.c_str());
    return setup;
}

}  // namespace gfbench
