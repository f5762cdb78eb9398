#pragma once
// The wizard on Qt's window system under an X server: the application runs on
// the calling thread, the user's steps on another.

#include <functional>

namespace gftest {

class ObservedApp;

// Runs `steps` once the window shows, then presses Quit; the application is
// made to end whatever the steps did, and a quit button that did not end it fails the test.
void RunWizard(const std::function<void(ObservedApp*)>& steps);

}  // namespace gftest
