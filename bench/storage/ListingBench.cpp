// Lists one folder of N names (200,000 by default) as the import walk does,
// through BDirectory::GetNextEntry, and beside it in the same run: a bare
// readdir whose names are sorted by their bytes (what a listing costs at
// least), `ls -U | sort` and `ls -1 --sort=version`. Rounds alternate; the
// report gives medians and ratios. The folder is kept between runs, so two
// builds can list the very same folder (--work).
#include <Directory.h>
#include <Entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchKit.h"

using namespace gfbench;

namespace {

// Names as bookmark folders hold them: titles in either case, numbered
// clashes, accents, and plain numbers.
std::string NameOf(int i)
{
    static const char* const stems[] = { "Bookmark", "bookmark", "Suggested Sites", "Caf\xc3\xa9",
        "news", "News", "\xc3\x89t\xc3\xa9", "Recipe" };
    const std::string stem = stems[i % 8];
    switch (i / 8 % 4) {
    case 0:
        return stem + " " + std::to_string(i);
    case 1:
        return stem + " (" + std::to_string(i) + ")";
    case 2:
        return std::to_string(i) + " " + stem;
    default:
        return stem + "-" + std::to_string(i * 7919 % 1000003) + ".url";
    }
}

int CountNames(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

void LayOut(const std::string& folder, int count)
{
    if (CountNames(folder) == count)
        return;
    Recreate(folder, true);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < count; i++) {
        const int file = openat(fd, NameOf(i).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (file < 0)
            Fail("cannot make " + NameOf(i) + ": " + std::strerror(errno));
        close(file);
    }
    close(fd);
}

// The import's way: every entry of a fresh BDirectory, with its path.
double ListThroughDirectory(const std::string& folder, int expected)
{
    const Clock::time_point start = Clock::now();
    BDirectory dir(folder.c_str());
    BEntry entry;
    int count = 0;
    size_t bytes = 0;
    while (dir.GetNextEntry(&entry, false) == B_OK) {
        count++;
        bytes += std::strlen(entry.Path());
    }
    const double seconds = Seconds(start);
    if (count != expected || bytes == 0)
        Fail("BDirectory listed " + std::to_string(count) + " names");
    return seconds;
}

// The least a sorted listing costs: readdir, then std::sort of the names.
double ListByBytes(const std::string& folder, int expected)
{
    const Clock::time_point start = Clock::now();
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    const double seconds = Seconds(start);
    if (static_cast<int>(names.size()) != expected)
        Fail("readdir listed " + std::to_string(names.size()) + " names");
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    int count = 200000;
    ParseArguments(argc, argv, false, &arguments, [&count](char** args, int* i) {
        if (std::strcmp(args[*i], "--names") != 0)
            return false;
        count = std::max(1, std::atoi(args[++*i]));
        return true;
    });
    std::filesystem::create_directories(arguments.work);
    const std::string folder = std::filesystem::canonical(arguments.work).string() + "/names";
    LayOut(folder, count);

    const std::string quoted = "'" + folder + "'";
    std::vector<double> directory, bytes, lsSort, lsVersion;
    for (int run = -1; run < arguments.runs; run++) {
        const double d = ListThroughDirectory(folder, count);
        const double b = ListByBytes(folder, count);
        const double s = RunTool({ "sh", "-c", "ls -U " + quoted + " | sort > /dev/null" });
        const double v = RunTool({ "sh", "-c", "ls -1 --sort=version " + quoted + " > /dev/null" });
        if (run < 0)
            continue;  // the first round warms the caches
        directory.push_back(d);
        bytes.push_back(b);
        lsSort.push_back(s);
        lsVersion.push_back(v);
    }
    const double d = Median(directory);
    const double b = Median(bytes);
    const double s = Median(lsSort);
    const double v = Median(lsVersion);
    std::fprintf(Report(),
        "%d names, median of %d runs (LC_ALL=%s LC_COLLATE=%s LANG=%s):\n"
        "  BDirectory listing        %.3f s\n"
        "  readdir + byte sort       %.3f s  (BDirectory is %.2f x)\n"
        "  ls -U | sort              %.3f s  (BDirectory is %.2f x)\n"
        "  ls -1 --sort=version      %.3f s  (BDirectory is %.2f x)\n",
        count, arguments.runs, std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "",
        std::getenv("LC_COLLATE") ? std::getenv("LC_COLLATE") : "",
        std::getenv("LANG") ? std::getenv("LANG") : "", d, b, d / b, s, d / s, v, d / v);
    CloseReport();
    return 0;
}
