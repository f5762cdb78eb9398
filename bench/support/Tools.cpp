/*
 * Runs external tools and prepares a benchmark's work folder. RunTool spawns a command with the
 * caller's environment, captures its standard output through a pipe when asked, and returns the
 * time from just before the spawn until the child has been waited for. Recreate deletes through
 * RunTool, and FreshWorkFolder builds on Recreate before it checks that the folder takes user
 * attributes.
 */
#include "BenchKit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <UserXattrs.h>

extern char** environ;

namespace gfbench {

double RunTool(const std::vector<std::string>& command, std::string* output)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2] = { -1, -1 };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (pipe(pipeFds) != 0)
            Fail("cannot make a pipe");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    const Clock::time_point start = Clock::now();
    pid_t child;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop below would never see end of
    // file.
    if (output != nullptr)
        close(pipeFds[1]);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0)
        Fail("cannot run " + command[0] + ": " + std::strerror(error));
    // Drained before waitpid: a child that prints more than the pipe holds would otherwise block
    // and never exit.
    if (output != nullptr) {
        output->clear();
        char buffer[256];
        ssize_t count;
        while ((count = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
            output->append(buffer, static_cast<size_t>(count));
        close(pipeFds[0]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(command[0] + " " + command.back() + " failed");
    return seconds;
}

void Recreate(const std::string& path, bool create)
{
    RunTool({ "rm", "-rf", "--", path });
    std::error_code error;
    // The result is also false when the folder exists already, so success means it was newly made.
    if (create && !std::filesystem::create_directories(path, error))
        Fail("cannot create " + path + ": " + error.message());
}

std::string FreshWorkFolder(const std::string& work)
{
    Recreate(work, true);
    const std::string folder = std::filesystem::canonical(work).string();
    if (const std::string refused = gftest::user_xattrs_error(folder); !refused.empty())
        Fail(refused + "; give --work a folder on ext4, btrfs or xfs");
    return folder;
}

}  // namespace gfbench
