#include <AppDefs.h>
#include <Application.h>

#include <Alerts.h>

#include "EngineTest.h"

using namespace gftest;

namespace {

TEST(Alerts, ShowTheirTitleButtonsAndType)
{
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);
    ThrowInfo("some info");
    ThrowError("some error");
    ASSERT_EQ(alerts.seen.size(), 2u);

    const AlertRequest& info = alerts.seen[0];
    EXPECT_EQ(info.title, "INFO");
    EXPECT_EQ(info.text, "some info");
    EXPECT_EQ(info.buttons, (std::vector<std::string> { "Quit", "Go ahead" }));
    EXPECT_EQ(info.width, B_WIDTH_AS_USUAL);
    EXPECT_EQ(info.spacing, B_OFFSET_SPACING);
    EXPECT_EQ(info.type, B_INFO_ALERT);

    const AlertRequest& error = alerts.seen[1];
    EXPECT_EQ(error.title, "ERROR");
    EXPECT_EQ(error.text, "some error");
    EXPECT_EQ(error.buttons, (std::vector<std::string> { "Quit", "Oops!" }));
    EXPECT_EQ(error.width, B_WIDTH_AS_USUAL);
    EXPECT_EQ(error.spacing, B_OFFSET_SPACING);
    EXPECT_EQ(error.type, B_WARNING_ALERT);
}

TEST(Alerts, QuitAsksTheApplicationToQuit)
{
    BApplication app("application/x-vnd.quorrin-Gleanfold-test");
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);

    alerts.answer = 1;
    ThrowInfo("go on");
    ThrowError("go on");
    EXPECT_EQ(app.MessageQueue()->FindMessage(B_QUIT_REQUESTED), nullptr);

    alerts.answer = 0;
    ThrowError("stop");
    EXPECT_NE(app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, 0), nullptr);
    ThrowInfo("stop");
    EXPECT_NE(app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, 1), nullptr);
    EXPECT_EQ(app.MessageQueue()->CountMessages(), 2);
}

TEST(Alerts, QuitWithoutAnApplicationOnlyCloses)
{
    ASSERT_EQ(be_app, nullptr);
    ScriptedAlerts alerts;
    AlertsShownTo shown(alerts);
    alerts.answer = 0;
    ThrowError("no application");
    EXPECT_EQ(alerts.seen.size(), 1u);
}

}  // namespace
