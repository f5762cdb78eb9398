#pragma once
// Debian's Chromium, started headless on a profile of a test's own and quit
// again, bounded in time; it is told to reach nothing but this machine.

#include <ctime>
#include <string>
#include <sys/types.h>
#include <utility>

namespace gftest {

class RealChromium {
public:
    // The browser's program, or "" where it is not installed:
    // $GLEANFOLD_TEST_CHROMIUM (another build, tried by hand) or Debian's.
    static std::string Program();
    // Why the tests against the real Chromium cannot run here, or "" when
    // they can: it is not installed, or it cannot start at all (its --version
    // fails). A Chromium that starts but then fails on a profile fails the tests.
    static std::string WhyCannotRun();

    // Why a first run with preferences of its own cannot be made here, or ""
    // when it can: it needs root, and a mount namespace whose root's
    // propagation can be made private (not so in a chroot, whose root is no
    // mount), so that the preferences bound over the system's stay unseen.
    static std::string WhyNoFirstRun();

    // True once the browser on the user data folder has loaded the Default
    // profile's bookmarks: Chromium 156 then keeps an encrypted copy beside
    // them, and it and Chromium 150 write the bookmarks bar's merged order.
    static bool BookmarksLoaded(const std::string& userData);

    explicit RealChromium(std::string userData) : fUserData(std::move(userData)) { }
    // Kills a browser still running, with everything it started.
    ~RealChromium();

    // Starts the browser on the profile. With initialPreferences, it makes a
    // first run that takes those preferences in place of the system's (bound
    // over them for this process alone, in a mount namespace of its own; root
    // only); without, no first run. "" when it started, else why not.
    std::string Start(const std::string& initialPreferences = "");

    // Waits until ready() holds, at most seconds; false when it never did or
    // the browser ended.
    template <typename Ready>
    bool WaitFor(Ready ready, int seconds);

    // Asks the browser to quit as a session's end does (SIGTERM) and waits for
    // it, at most seconds; a browser that will not quit is killed and false
    // is returned.
    bool Quit(int seconds = 30);

    bool Running();
    pid_t Pid() const { return fPid; }
    // What the browser wrote on its standard output and error.
    std::string Log() const;

private:
    std::string fUserData;
    pid_t fPid = -1;
    bool fEnded = false;  // reaped already
};

template <typename Ready>
bool RealChromium::WaitFor(Ready ready, int seconds)
{
    for (int tick = 0; tick < seconds * 10; tick++) {
        if (ready())
            return true;
        if (!Running())
            return ready();
        struct timespec pause {
            0, 100 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    return ready();
}

}  // namespace gftest
