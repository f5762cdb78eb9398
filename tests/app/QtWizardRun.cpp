/*
 * Wraps a test's steps in one whole application run: a second thread waits for the window, plays
 * the steps and clicks Quit, which lets Run return on the first.
 */
#include "QtWizardRun.h"

#include <thread>

#include <gtest/gtest.h>

#include <MediaButtons.h>
#include <OS.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include "WizardFixture.h"
#include "XUser.h"

namespace gftest {

void RunWizard(const std::function<void(ObservedApp*)>& steps)
{
    use_qt_window_system();
    ObservedApp* app = new ObservedApp();
    bool stuck = false;
    std::thread user([&] {
        if (WaitUntil(
                [] { return ReadWindow<bool>([](Win_Bookmarks* w) { return !w->IsHidden(); }); })) {
            snooze(800000);
            steps(app);
        }
        Click(wizard_views(Win_Main).quitButton);
        // Without the posted message Run would go on, and the join would never be reached.
        if (!WaitUntil([&] { return app->IsQuitting(); }, 3000)) {
            stuck = true;
            app->PostMessage(B_QUIT_REQUESTED);
        }
    });
    app->Run();
    // The thread uses app and stuck, so it must end before either is deleted or read.
    user.join();
    delete app;
    EXPECT_FALSE(stuck) << "the quit button did not end the application";
}

}  // namespace gftest
