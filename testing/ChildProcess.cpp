/*
 * Runs a function in a forked child and returns its exit status, or -1 when the fork fails or a
 * signal ends the child.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace gftest {

int run_in_child(const std::function<int()>& body, int seconds)
{
    const pid_t child = fork();
    if (child == 0) {
        // Unless handled, SIGALRM kills a child that hangs, which the parent sees as -1.
        alarm(static_cast<unsigned>(seconds));
        _exit(body());
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gftest
