#include "AlertBoxes.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>

void AlertBoxes::Tell(AlertKind kind, const char* text)
{
    const bool info = kind == AlertKind::Info;
    BAlert* alert = new BAlert(alert_title(kind), text, "Quit", info ? "Go ahead" : "Oops!",
        nullptr, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, info ? B_INFO_ALERT : B_WARNING_ALERT);
    // The quit request waits in the application's queue until the work in hand is done.
    if (alert->Go() == 0 && be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}
