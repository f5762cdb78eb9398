#include "RealChromium.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace gftest {

std::string RealChromium::Program()
{
    return access("/usr/bin/chromium", X_OK) == 0 ? "/usr/bin/chromium" : "";
}

RealChromium::~RealChromium()
{
    if (fPid > 0) {
        kill(-fPid, SIGKILL);
        if (!fEnded)
            waitpid(fPid, nullptr, 0);
    }
}

std::string RealChromium::Start(const std::string& initialPreferences)
{
    if (Program().empty())
        return "chromium is not installed";
    if (!initialPreferences.empty() && geteuid() != 0)
        return "a first run with preferences of its own needs root (a private mount)";
    const std::string home = fUserData + ".home";
    make_dir(home);
    std::vector<std::string> args;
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
        setpgid(0, 0);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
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
        _exit(127);
    }
    setpgid(fPid, fPid);
    return "";
}

bool RealChromium::Running()
{
    if (fPid <= 0 || fEnded)
        return false;
    if (waitpid(fPid, nullptr, WNOHANG) == fPid)
        fEnded = true;
    return !fEnded;
}

bool RealChromium::Quit(int seconds)
{
    if (fPid <= 0)
        return false;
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
