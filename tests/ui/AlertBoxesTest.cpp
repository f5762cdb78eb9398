#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <MessageQueue.h>

#include <AlertBoxes.h>

#include "ScriptedAlerts.h"

using namespace gftest;

namespace {

struct Kind {
    const char* name;
    AlertKind kind;
    const char* title;
    alert_type type;
    const char* goOn;
};

const Kind kKinds[] = {
    { "info", AlertKind::Info, "INFO", B_INFO_ALERT, "Go ahead" },
    { "error", AlertKind::Error, "ERROR", B_WARNING_ALERT, "Oops!" },
};

// How many quit requests wait in the application's queue.
int32 QuitRequests(BApplication& app)
{
    int32 count = 0;
    while (app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, count) != nullptr)
        count++;
    return count;
}

// Texts come from file names and system errors: never a format, always shown as they are.
TEST(AlertBoxes, ShowTheirTextAsItIsUnderTheirTitle)
{
    const std::string text = "100% of \"%s%n\" in /a/%d\nnext line\t";
    AlertBoxes boxes;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ScriptedAlerts alerts;
        AlertsShownTo shown(alerts);
        boxes.Tell(kind.kind, text.c_str());
        ASSERT_EQ(alerts.seen.size(), 1u);
        EXPECT_EQ(alerts.seen[0].title, kind.title);
        EXPECT_EQ(alerts.seen[0].text, text);
        EXPECT_EQ(alerts.seen[0].type, kind.type);
        EXPECT_EQ(alerts.seen[0].width, B_WIDTH_AS_USUAL);
        EXPECT_EQ(alerts.seen[0].spacing, B_OFFSET_SPACING);
    }
}

// The conversion's alerts reach the boxes through the core's seam.
TEST(AlertBoxes, ShowWhatTheEngineTellsOnceInstalled)
{
    AlertBoxes boxes;
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);
    AlertSink* before = set_alert_sink(&boxes);
    ThrowInfo("told");
    ThrowError("failed");
    set_alert_sink(before);
    ASSERT_EQ(alerts.seen.size(), 2u);
    EXPECT_EQ(alerts.seen[0].title, "INFO");
    EXPECT_EQ(alerts.seen[0].text, "told");
    EXPECT_EQ(alerts.seen[1].title, "ERROR");
    EXPECT_EQ(alerts.seen[1].text, "failed");
}

// Of the two buttons, "Quit" (first) asks the application to quit once the
// work in hand is done; the other, the default, lets the work go on.
TEST(AlertBoxes, OnlyTheQuitButtonAsksTheApplicationToQuitAndTheDefaultGoesOn)
{
    BApplication app("application/x-vnd.quorrin-Gleanfold-test");
    AlertBoxes boxes;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ScriptedAlerts alerts;
        AlertsShownTo shown(alerts);

        const int32 quitsAtFirst = QuitRequests(app);
        boxes.Tell(kind.kind, "by default");
        ASSERT_EQ(alerts.seen.size(), 1u);
        const std::vector<std::string> buttons = alerts.seen[0].buttons;
        EXPECT_EQ(buttons, (std::vector<std::string> { "Quit", kind.goOn }));
        EXPECT_EQ(QuitRequests(app), quitsAtFirst) << "the default button quit";

        for (int32 pressed = 0; pressed < static_cast<int32>(buttons.size()); pressed++) {
            SCOPED_TRACE(buttons[static_cast<size_t>(pressed)]);
            const int32 before = app.MessageQueue()->CountMessages();
            const int32 quitsBefore = QuitRequests(app);
            alerts.answer = pressed;
            boxes.Tell(kind.kind, "pressed");
            // Asked, not done: the call returns, and the request waits in the queue.
            const int32 asked = buttons[static_cast<size_t>(pressed)] == "Quit" ? 1 : 0;
            EXPECT_EQ(app.MessageQueue()->CountMessages(), before + asked);
            EXPECT_EQ(QuitRequests(app), quitsBefore + asked);
        }
    }
}

TEST(AlertBoxes, QuitWithoutAnApplicationOnlyCloses)
{
    ASSERT_EQ(be_app, nullptr);
    AlertBoxes boxes;
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);
    alerts.answer = 0;
    boxes.Tell(AlertKind::Error, "no application");
    boxes.Tell(AlertKind::Info, "no application");
    EXPECT_EQ(alerts.seen.size(), 2u);
}

}  // namespace
