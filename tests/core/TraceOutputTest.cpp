#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <TraceOutput.h>

namespace {

// Standard output is the process's own, so each case traces in a child whose
// standard output is the end under test; the child waits at `sync` until told
// to go on, then ends its step and exits.
struct Child {
    pid_t pid = -1;
    int sync[2] = { -1, -1 };
    int go[2] = { -1, -1 };

    template <class Body>
    void Start(int output, Body body)
    {
        ASSERT_EQ(pipe(sync), 0);
        ASSERT_EQ(pipe(go), 0);
        std::fflush(stdout);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(output, STDOUT_FILENO);
            buffer_trace_output();
            body();
            char byte = 'x';
            if (write(sync[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
                _exit(2);
            flush_trace_output();
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(sync[0], &byte, 1), 1);
    }

    ~Child()
    {
        // A case that stopped early leaves the child waiting.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    int Finish()
    {
        char byte = 'x';
        EXPECT_EQ(write(go[1], &byte, 1), 1);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        for (int fd : { sync[0], sync[1], go[0], go[1] })
            close(fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::string TraceLines()
{
    std::string lines;
    // Far past the C library's own block of 4 KiB, within one pipe's room.
    for (int i = 0; i < 1500; i++)
        lines += "Adding Bookmark " + std::to_string(i) + "\n";
    return lines;
}

TEST(TraceOutput, IntoAPipeTheTraceLeavesWholeWhenTheStepEnds)
{
    int trace[2];
    ASSERT_EQ(pipe(trace), 0);
    const std::string lines = TraceLines();
    ASSERT_LT(lines.size(), kTraceBufferBytes);
    Child child;
    child.Start(trace[1], [&] { std::fputs(lines.c_str(), stdout); });
    close(trace[1]);
    int waiting = -1;
    ASSERT_EQ(ioctl(trace[0], FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0) << "the trace left before its step ended";
    EXPECT_EQ(child.Finish(), 0);
    std::string got;
    char block[4096];
    ssize_t n;
    while ((n = read(trace[0], block, sizeof block)) > 0)
        got.append(block, static_cast<size_t>(n));
    close(trace[0]);
    EXPECT_EQ(got, lines);
}

TEST(TraceOutput, OnATerminalEachLineLeavesAtOnce)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    Child child;
    child.Start(terminal, [] { std::fputs("Adding Bookmark 1\n", stdout); });
    pollfd ready = { master, POLLIN, 0 };
    ASSERT_EQ(poll(&ready, 1, 0), 1) << "the line waited for the step's end";
    char block[256];
    const ssize_t n = read(master, block, sizeof block);
    ASSERT_GT(n, 0);
    EXPECT_NE(
        std::string(block, static_cast<size_t>(n)).find("Adding Bookmark 1"), std::string::npos);
    EXPECT_EQ(child.Finish(), 0);
    close(terminal);
    close(master);
}

}  // namespace
