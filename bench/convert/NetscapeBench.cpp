// Reads and writes generated Netscape bookmark files through the real handler
// and times the read against Python's standard html.parser merely tokenizing
// the same file, interleaved run by run, reporting medians.
//
//   netscape_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 10000:1000)

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <Alert.h>
#include <BookmarkHandler.h>
#include <NetscapeHandler.h>
#include <Path.h>
#include <netscape/AtomicReplace.h>
#include <netscape/NetscapeWriter.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The baseline: the file read first, then only the tokenizing timed, inside Python.
const char kPythonTokenize[] = "import sys, time; from html.parser import HTMLParser; "
                               "text = open(sys.argv[1], encoding=\"utf-8\").read(); "
                               "parser = type(\"Tokenizer\", (HTMLParser,), {})(); "
                               "start = time.perf_counter(); parser.feed(text); parser.close(); "
                               "print(time.perf_counter() - start)";

class CountingAlerts : public AlertPresenter {
public:
    int32 PresentAlert(const AlertRequest& request) override
    {
        if (count++ == 0)
            first = request.title + ": " + request.text;
        return 1;
    }
    int count = 0;
    std::string first;
};

FILE* gReport = stdout;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(gReport, "netscape_bench: %s\n", what.c_str());
    std::fflush(gReport);
    std::exit(1);
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Shape {
    int32 bookmarks;
    int32 folders;
};

Shape ParseShape(const char* text)
{
    Shape shape = { 0, 0 };
    if (std::sscanf(text, "%d:%d", &shape.bookmarks, &shape.folders) != 2 || shape.bookmarks <= 0
        || shape.folders <= 0)
        Fail(std::string("a size is BOOKMARKS:FOLDERS, not \"") + text + "\"");
    return shape;
}

// The folder stores' benchmark shape as one file: ten subfolders below each
// folder, breadth first, the bookmarks dealt out over the folders in turn;
// dates on every entry and a description on every tenth bookmark, as browsers
// write them.
std::string BookmarkFile(const Shape& shape)
{
    NetscapeNode root;
    NetscapeEntry top;
    top.kind = NetscapeEntry::kFolder;
    top.title = "Bookmarks Toolbar";
    top.SetAttribute("ADD_DATE", "1700000000");
    top.SetAttribute("LAST_MODIFIED", "1700000001");
    top.SetAttribute("PERSONAL_TOOLBAR_FOLDER", "true");
    root.children.push_back({ top, {} });
    std::vector<NetscapeNode*> folders { &root.children.back() };
    // Breadth first: a folder's ten subfolders go in before any of theirs.
    for (size_t parent = 0; static_cast<int32>(folders.size()) < shape.folders; parent++) {
        for (int k = 0; k < 10 && static_cast<int32>(folders.size()) < shape.folders; k++) {
            NetscapeEntry folder = top;
            folder.attributes.pop_back();
            folder.title = "Folder " + std::to_string(folders.size());
            folders[parent]->children.reserve(10 + shape.bookmarks / shape.folders + 1);
            folders[parent]->children.push_back({ folder, {} });
            folders.push_back(&folders[parent]->children.back());
        }
    }
    for (int32 i = 0; i < shape.bookmarks; i++) {
        NetscapeEntry bookmark;
        bookmark.title = "Bookmark " + std::to_string(i) + " about things & more";
        bookmark.url = "https://site" + std::to_string(i % 997) + ".example/path/page" + std::to_string(i)
            + ".html?ref=bench&id=" + std::to_string(i);
        bookmark.SetAttribute("ADD_DATE", std::to_string(1700000000 + i));
        bookmark.SetAttribute("LAST_MODIFIED", std::to_string(1700000000 + 2 * i));
        if (i % 10 == 0)
            bookmark.description = "Why bookmark " + std::to_string(i) + " was kept";
        folders[static_cast<size_t>(i % shape.folders)]->children.push_back({ bookmark, {} });
    }
    return WriteNetscapeFile(root);
}

// Runs the command and returns what it printed.
std::string Run(const std::vector<std::string>& arguments, double* seconds)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        Fail("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const Clock::time_point start = Clock::now();
    pid_t child;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (error != 0)
        Fail(std::string("cannot run ") + argv[0] + ": " + std::strerror(error));
    std::string output;
    char buffer[256];
    ssize_t count;
    while ((count = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, static_cast<size_t>(count));
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    *seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(arguments[0] + " failed");
    return output;
}

double ImportFile(const std::string& file, int32 expected)
{
    delete BookHandler;
    BookHandler = nullptr;
    const Clock::time_point start = Clock::now();
    BookHandler = new BookmarkHandler();
    NetscapeHandler handler;
    BPath path(file.c_str());
    handler.Import(&path);
    std::fflush(stdout);
    const double seconds = Seconds(start);
    if (BookHandler->bookmarks.CountItems() != expected)
        Fail("the import gave " + std::to_string(BookHandler->bookmarks.CountItems()) + " records, not "
            + std::to_string(expected));
    return seconds;
}

// Exports the records of the last import into the file, new or not.
double ExportFile(const std::string& file)
{
    const Clock::time_point start = Clock::now();
    NetscapeHandler handler;
    BPath path(file.c_str());
    handler.Export(&path);
    return Seconds(start);
}

struct Result {
    Shape shape;
    double megabytes;
    double read, python, pythonProcess, write, merge, copy;
};

Result Measure(const std::string& work, const Shape& shape, int runs, CountingAlerts* alerts)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks);
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string source = base + "/bookmarks.html";
    const std::string text = BookmarkFile(shape);
    if (ReplaceFileAtomically(source, text) != B_OK)
        Fail("cannot write " + source);
    const std::string written = base + "/written.html";
    const std::string merged = base + "/merged.html";
    const std::string copied = base + "/copied.html";
    const int32 expected = shape.bookmarks + shape.folders;

    std::vector<double> read, python, pythonProcess, write, merge, copy;
    for (int run = 0; run < runs; run++) {
        read.push_back(ImportFile(source, expected));
        double process = 0;
        const std::string printed = Run({ "python3", "-c", kPythonTokenize, source }, &process);
        python.push_back(std::atof(printed.c_str()));
        pythonProcess.push_back(process);

        fs::remove(written);
        write.push_back(ExportFile(written));
        // Into a file that holds every record already: read, merged, nothing added.
        fs::copy_file(source, merged, fs::copy_options::overwrite_existing);
        merge.push_back(ExportFile(merged));
        fs::remove(copied);
        double copySeconds = 0;
        Run({ "cp", source, copied }, &copySeconds);
        copy.push_back(copySeconds);
    }
    if (alerts->count != 0)
        Fail(std::to_string(alerts->count) + " alerts, the first: " + alerts->first);
    ImportFile(written, expected);
    ImportFile(merged, expected);
    fs::remove_all(base);
    return { shape, text.size() / 1e6, Median(read), Median(python), Median(pythonProcess), Median(write),
        Median(merge), Median(copy) };
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string work = GLEANFOLD_BENCH_WORK;
    std::vector<Shape> shapes;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc)
            work = argv[++i];
        else
            shapes.push_back(ParseShape(argv[i]));
    }
    if (shapes.empty())
        shapes.push_back({ 10000, 1000 });
    fs::create_directories(work);
    work = fs::canonical(work).string() + "/netscape";

    // The handler's trace lines go to a file, as they would to a terminal nobody reads.
    fs::create_directories(work);
    gReport = fdopen(dup(STDOUT_FILENO), "w");
    const std::string log = work + "/stdout.log";
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (gReport == nullptr || logFd < 0 || dup2(logFd, STDOUT_FILENO) < 0)
        Fail("cannot send standard output to " + log);
    close(logFd);
    CountingAlerts alerts;
    set_alert_presenter(&alerts);

    std::fprintf(gReport, "median of %d runs each, seconds; work folder %s\n", runs, work.c_str());
    std::fprintf(gReport, "python baseline: python3 -c '%s' FILE\n", kPythonTokenize);
    std::fprintf(gReport, "%9s %7s %6s | %7s %7s %6s %8s | %7s %7s %7s\n", "bookmarks", "folders", "MB",
        "read", "python", "ratio", "py+start", "write", "merge", "cp");
    std::vector<Result> results;
    for (const Shape& shape : shapes) {
        const Result r = Measure(work, shape, runs, &alerts);
        results.push_back(r);
        std::fprintf(gReport, "%9d %7d %6.1f | %7.3f %7.3f %6.2f %8.3f | %7.3f %7.3f %7.3f\n", r.shape.bookmarks,
            r.shape.folders, r.megabytes, r.read, r.python, r.read / r.python, r.pythonProcess, r.write, r.merge,
            r.copy);
        std::fflush(gReport);
    }
    for (size_t i = 1; i < results.size(); i++) {
        const Result& first = results[0];
        const Result& r = results[i];
        std::fprintf(gReport, "%d bookmarks against %d: read %.2fx, write %.2fx, merge %.2fx, python %.2fx\n",
            r.shape.bookmarks, first.shape.bookmarks, r.read / first.read, r.write / first.write,
            r.merge / first.merge, r.python / first.python);
    }
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_presenter(nullptr);
    std::fclose(gReport);
    return 0;
}
