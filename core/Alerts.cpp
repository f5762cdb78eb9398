#include "Alerts.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>

namespace {

void Ask(const char* title, const char* text, const char* goOnLabel, alert_type type)
{
    BAlert* alert = new BAlert(
        title, text, "Quit", goOnLabel, nullptr, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, type);
    // The quit request waits in the application's queue until the work in hand is done.
    if (alert->Go() == 0 && be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

}  // namespace

void ThrowInfo(const char* text)
{
    Ask("INFO", text, "Go ahead", B_INFO_ALERT);
}

void ThrowError(const char* text)
{
    Ask("ERROR", text, "Oops!", B_WARNING_ALERT);
}
