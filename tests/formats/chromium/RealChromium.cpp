/*
 * Runs a real Chromium without a window on a user data folder of its own, for tests that need the
 * browser itself. The two Why functions give the reason a run is impossible here, or an empty
 * string. Start forks the browser into its own process group with its output in a log beside the
 * folder; Running polls it, and Quit or the destructor ends the whole group. fPid and fEnded carry
 * the state between them: fEnded means the process has already been waited for.
 */
#include "RealChromium.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace gftest {

std::string RealChromium::Program()
{
    // An empty variable counts as unset, and a path that cannot be executed yields "".
    const char* chosen = getenv("GLEANFOLD_TEST_CHROMIUM");
    const std::string program = chosen != nullptr && *chosen != '\0' ? chosen : "/usr/bin/chromium";
    return access(program.c_str(), X_OK) == 0 ? program : "";
}

std::string RealChromium::WhyCannotRun()
{
    // The lambda runs once per process and its answer is kept, so a later change of the
    // environment variable is not seen here.
    static const std::string why = []() -> std::string {
        const std::string program = Program();
        if (program.empty())
            return "chromium is not installed (scripts/packages.sh installs it)";
        FILE* pipe = popen(("'" + program + "' --version 2>&1").c_str(), "r");
        if (pipe == nullptr)
            return "cannot run " + program;
        std::string said;
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            said.append(buffer, got);
        const int status = pclose(pipe);
        // As a shell reports it: a death by signal 9 becomes 137.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0 || said.find("Chromium ") == std::string::npos)
            return program + " cannot start here: \"" + program + " --version\" exited "
                + std::to_string(code) + " saying: " + said;
        return "";
    }();
    return why;
}

std::string RealChromium::WhyNoFirstRun()
{
    // Also worked out once; the trial mount namespace shows whether root is really allowed one,
    // which a container may deny.
    static const std::string why = []() -> std::string {
        if (geteuid() != 0)
            return "a first run with preferences of its own needs root (a private mount)";
        FILE* pipe = popen("/usr/bin/unshare -m --propagation private /bin/true 2>&1", "r");
        if (pipe == nullptr)
            return "cannot run unshare";
        std::string said;
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            said.append(buffer, got);
        if (pclose(pipe) != 0)
            return "a first run with preferences of its own needs a private mount, and here "
                   "\"unshare -m --propagation private\" says: "
                + said;
        return "";
    }();
    return why;
}

bool RealChromium::BookmarksLoaded(const std::string& userData)
{
    return access((userData + "/Default/EncryptedBookmarks2").c_str(), F_OK) == 0
        || access((userData + "/Default/BookmarkMergedSurfaceOrdering").c_str(), F_OK) == 0;
}

RealChromium::~RealChromium()
{
    if (fPid > 0) {
        // The negative pid addresses the whole group, helper processes included. The guard above
        // matters: with 0 the signal would go to the caller's own group.
        kill(-fPid, SIGKILL);
        if (!fEnded)
            waitpid(fPid, nullptr, 0);
    }
}

std::string RealChromium::Start(const std::string& initialPreferences)
{
    if (Program().empty())
        return "chromium is not installed";
    if (!initialPreferences.empty() && !WhyNoFirstRun().empty())
        return WhyNoFirstRun();
    const std::string home = fUserData + ".home";
    make_dir(home);
    std::vector<std::string> args;
    // sh takes the first argument after the script as $0, here the preferences file, and the rest
    // as "$@", the browser's command line appended below. As unshare and sh both exec, fPid stays
    // the pid of the program started last.
    if (!initialPreferences.empty()) {
        // The bind lives in this process's mount namespace only; the system's
        // file is not changed.
        args = { "/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
            "mount --bind \"$0\" /etc/chromium/master_preferences && exec \"$@\"",
            initialPreferences };
    }
    args.insert(args.end(),
        { Program(), "--headless=new", "--user-data-dir=" + fUserData,
            initialPreferences.empty() ? "--no-first-run" : "--force-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--password-store=basic", "--disable-gpu",
            // Anything that would leave the machine goes to a port where nothing listens.
            "--proxy-server=127.0.0.1:9", "--proxy-bypass-list=<-loopback>" });
    if (geteuid() == 0)
        args.push_back("--no-sandbox");
    args.push_back("about:blank");

    const std::string log = fUserData + ".log";
    fEnded = false;
    fPid = fork();
    if (fPid < 0)
        return "fork failed";
    if (fPid == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first; a kill
        // of -fPid would otherwise find no group.
        setpgid(0, 0);
        // The descriptors made by dup2 do not inherit close-on-exec, so the log stays open as
        // stdout and stderr while the original closes at exec.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        // Home, config and cache move beside the user data folder, which keeps the run apart from
        // the real user's files.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        unsetenv("DISPLAY");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. Start has returned "" by then, so the failure shows as a
        // process that soon ends.
        _exit(127);
    }
    setpgid(fPid, fPid);
    return "";
}

bool RealChromium::Running()
{
    if (fPid <= 0 || fEnded)
        return false;
    // WNOHANG returns at once, with the pid only when the child has ended. That call also reaps
    // it, so fEnded must keep the fact.
    if (waitpid(fPid, nullptr, WNOHANG) == fPid)
        fEnded = true;
    return !fEnded;
}

bool RealChromium::Quit(int seconds)
{
    if (fPid <= 0)
        return false;
    // Only the main process is asked to end, so that it can shut down in order. It gets ten checks
    // a second: 5 seconds make 50 ticks.
    kill(fPid, SIGTERM);
    for (int tick = 0; tick < seconds * 10; tick++) {
        if (!Running()) {
            // What it started goes with it.
            kill(-fPid, SIGKILL);
            fPid = -1;
            return true;
        }
        struct timespec pause {
            0, 100 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    // Time is up: the group is killed and false tells the caller that the browser did not quit by
    // itself.
    kill(-fPid, SIGKILL);
    if (!fEnded)
        waitpid(fPid, nullptr, 0);
    fPid = -1;
    return false;
}

std::string RealChromium::Log() const
{
    return read_file(fUserData + ".log");
}

}  // namespace gftest
