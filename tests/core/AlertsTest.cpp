#include <AppDefs.h>
#include <Application.h>

#include <Alerts.h>

#include "EngineTest.h"

using namespace gftest;

namespace {

struct Kind {
    const char* name;
    void (*show)(const char*);
    const char* title;
    alert_type type;
    const char* goOn;
};

// How many quit requests wait in the application's queue.
int32 QuitRequests(BApplication& app)
{
    int32 count = 0;
    while (app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, count) != nullptr)
        count++;
    return count;
}

const Kind kKinds[] = {
    { "info", ThrowInfo, "INFO", B_INFO_ALERT, "Go ahead" },
    { "error", ThrowError, "ERROR", B_WARNING_ALERT, "Oops!" },
};

// Texts come from file names and system errors: never a format, always shown as they are.
TEST(Alerts, ShowTheirTextAsItIsUnderTheirTitle)
{
    const std::string text = "100% of \"%s%n\" in /a/%d\nnext line\t";
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ScriptedAlerts alerts;
        AlertsShownTo shown(alerts);
        kind.show(text.c_str());
        ASSERT_EQ(alerts.seen.size(), 1u);
        EXPECT_EQ(alerts.seen[0].title, kind.title);
        EXPECT_EQ(alerts.seen[0].text, text);
        EXPECT_EQ(alerts.seen[0].type, kind.type);
    }
}

// Of the two buttons, "Quit" (first) asks the application to quit once the
// work in hand is done; the other, the default, lets the work go on.
TEST(Alerts, OnlyTheQuitButtonAsksTheApplicationToQuitAndTheDefaultGoesOn)
{
    BApplication app("application/x-vnd.quorrin-Gleanfold-test");
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ScriptedAlerts alerts;
        AlertsShownTo shown(alerts);

        const int32 quitsAtFirst = QuitRequests(app);
        kind.show("by default");
        ASSERT_EQ(alerts.seen.size(), 1u);
        const std::vector<std::string> buttons = alerts.seen[0].buttons;
        EXPECT_EQ(buttons, (std::vector<std::string> { "Quit", kind.goOn }));
        EXPECT_EQ(QuitRequests(app), quitsAtFirst) << "the default button quit";

        for (int32 pressed = 0; pressed < static_cast<int32>(buttons.size()); pressed++) {
            SCOPED_TRACE(buttons[static_cast<size_t>(pressed)]);
            const int32 before = app.MessageQueue()->CountMessages();
            const int32 quitsBefore = QuitRequests(app);
            alerts.answer = pressed;
            kind.show("pressed");
            // Asked, not done: the call returns, and the request waits in the queue.
            const int32 asked = buttons[static_cast<size_t>(pressed)] == "Quit" ? 1 : 0;
            EXPECT_EQ(app.MessageQueue()->CountMessages(), before + asked);
            EXPECT_EQ(QuitRequests(app), quitsBefore + asked);
        }
    }
}

TEST(Alerts, QuitWithoutAnApplicationOnlyCloses)
{
    ASSERT_EQ(be_app, nullptr);
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);
    alerts.answer = 0;
    ThrowError("no application");
    ThrowInfo("no application");
    EXPECT_EQ(alerts.seen.size(), 2u);
}

}  // namespace
