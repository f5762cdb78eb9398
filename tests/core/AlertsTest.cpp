/*
 * Follows an alert from ThrowInfo or ThrowError to the place where it is told. One test puts a
 * sink in place for a scope and reads back what it collected; the other has no sink and catches
 * the standard error output in a pipe. Both send texts with percent signs, which would come out
 * changed if a text were ever used as a printf format.
 */
#include <cstdio>
#include <string>
#include <unistd.h>

#include <Alerts.h>

#include "EngineTest.h"

using namespace gftest;

namespace {

struct Kind {
    const char* name;
    void (*show)(const char*);
    AlertKind kind;
    const char* title;
};

const Kind kKinds[] = {
    { "info", ThrowInfo, AlertKind::Info, "INFO" },
    { "error", ThrowError, AlertKind::Error, "ERROR" },
};

// Texts come from file names and system errors: never a format, always told as they are.
TEST(Alerts, ReachTheInstalledSinkAsTheyAreWithTheirKind)
{
    const std::string text = "100% of \"%s%n\" in /a/%d\nnext line\t";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ToldAlerts alerts;
        {
            AlertsToldTo told(alerts);
            kind.show(text.c_str());
        }
        // `told` has left its scope here, so the count of exactly one below also shows that the
        // sink was taken away with it.
        kind.show("after the sink was taken away");
        ASSERT_EQ(alerts.seen.size(), 1u);
        EXPECT_EQ(alerts.seen[0].kind, kind.kind);
        EXPECT_EQ(alerts.seen[0].text, text);
        EXPECT_EQ(alert_title(kind.kind), std::string(kind.title));
    }
}

// With no application to show them, alerts still reach the developer, and the work goes on.
TEST(Alerts, WithoutASinkAreWrittenToStandardError)
{
    ASSERT_EQ(alert_sink(), nullptr);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(dup2(ends[1], STDERR_FILENO), 0);
    // Nothing reads the pipe until both alerts are written, so their text has to fit in the pipe's
    // buffer or the test would block.
    ThrowInfo("Cyclic Link detected: /a/%s");
    ThrowError("Could not get directory:\nNo such file");
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The last write end: dup2() above already replaced the copy on standard error. With one still
    // open, the read loop would wait for ever instead of seeing end of file.
    close(ends[1]);
    std::string written;
    char chunk[256];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof(chunk))) > 0;)
        written.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    EXPECT_EQ(written,
        "INFO: Cyclic Link detected: /a/%s\n"
        "ERROR: Could not get directory:\nNo such file\n");
}

}  // namespace
