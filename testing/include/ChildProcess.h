#pragma once
// A piece of a test run in a process of its own: to act as another user, or
// to be killed where it hangs.

#include <functional>

namespace gftest {

// Runs body in a forked child and gives its exit code; -1 when it was killed
// or did not finish within seconds (it is then killed).
int run_in_child(const std::function<int()>& body, int seconds);

}  // namespace gftest
