#include "BenchKit.h"

#include <TraceOutput.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace gfbench {

namespace {

FILE* gReport = nullptr;
FILE* gFailures = nullptr;

}  // namespace

FILE* Report()
{
    return gReport != nullptr ? gReport : stdout;
}

void FailTo(FILE* stream)
{
    gFailures = stream;
}

void Fail(const std::string& what)
{
    FILE* stream = gFailures != nullptr ? gFailures : Report();
    // The benchmark's own name, as it was started (glibc keeps it).
    std::fprintf(stream, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::fflush(stream);
    std::exit(1);
}

void ReportBesideLog(const std::string& log)
{
    gReport = fdopen(dup(STDOUT_FILENO), "w");
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (gReport == nullptr || logFd < 0 || dup2(logFd, STDOUT_FILENO) < 0)
        Fail("cannot send standard output to " + log);
    close(logFd);
    // The trace then goes as the program's own goes into a file.
    buffer_trace_output();
}

void CloseReport()
{
    if (gReport != nullptr)
        std::fclose(gReport);
    else
        std::fflush(stdout);
    gReport = nullptr;
}

}  // namespace gfbench
