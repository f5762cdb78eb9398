#pragma once
// What every benchmark program does around its measurement: timing and
// medians, failing with its name, running and timing a standard tool, a fresh
// work folder that keeps user attributes, the report kept on the terminal
// while standard output goes to a log, alerts counted, sizes read from the
// command line.

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <Alerts.h>
#include <StoreGenerator.h>

namespace gfbench {

using Clock = std::chrono::steady_clock;

// Seconds since start.
double Seconds(Clock::time_point start);
double Median(std::vector<double> values);

// Where the report lines go: standard output until ReportBesideLog moves it.
FILE* Report();
// Failures are told on the report unless sent elsewhere (stderr, say).
void FailTo(FILE* stream);
// "<program>: what" on the failure stream, then exit(1).
[[noreturn]] void Fail(const std::string& what);

// Runs a standard tool found on PATH to its end and gives its time in seconds;
// what it printed goes to *output when given. Fails when it cannot be run or
// does not exit with 0.
double RunTool(const std::vector<std::string>& command, std::string* output = nullptr);

// Removes path (rm -rf, which goes by descriptors, so any depth) and, when
// create, makes it again, empty.
void Recreate(const std::string& path, bool create);

// The plain files below root, reached by descriptors, so at any depth.
int32 CountFiles(const std::string& root);

// The work folder made afresh, as a canonical path; fails when its file system
// refuses user extended attributes.
std::string FreshWorkFolder(const std::string& work);

// The trace lines of the handlers go to log, in blocks as the program sends
// them into a file; Report() keeps the real standard output.
void ReportBesideLog(const std::string& log);
// Flushes and closes the report.
void CloseReport();

// Counts the alerts the engine tells; the work goes on after each.
class CountingAlerts : public AlertSink {
public:
    void Tell(AlertKind kind, const char* text) override;
    int count = 0;
    std::string first;  // title and text of the first
};

// A benchmark's command line: --runs R (at least 1), --work DIR and sizes.
struct Arguments {
    int runs = 5;
    std::string work;
    std::vector<StoreShape> shapes;  // empty: the benchmark's default
};

// Reads the command line into arguments, whose fields hold the defaults.
// `option`, when given, is offered every other word starting with "--" that
// has a word after it, at argv[*i]; it moves *i past the value it takes and
// says whether it took it. Any other word is a size.
void ParseArguments(int argc, char** argv, bool branching, Arguments* arguments,
    const std::function<bool(char** argv, int* i)>& option = nullptr);

// What a benchmark of one store works with: the runs, the sizes (the
// benchmark's default when none were given) and its own work folder.
struct StoreBenchSetup {
    int runs = 5;
    std::vector<StoreShape> shapes;
    std::string work;  // canonical, made
};

// The command line of a benchmark of one store (--runs R, --work DIR, sizes
// BOOKMARKS:FOLDERS, else `fallback`) read; the folder `name` made in the
// work folder (`defaultWork` unless --work says otherwise); and the report's
// first line written: the runs and that folder.
StoreBenchSetup StartStoreBench(int argc, char** argv, const std::string& defaultWork,
    const std::string& name, StoreShape fallback);

// BOOKMARKS:FOLDERS; with branching also BOOKMARKS:FOLDERS:BRANCHING. Without
// it a third field is not read (the branching stays 10).
StoreShape ParseShape(const char* text, bool branching);

}  // namespace gfbench
