#pragma once
// The application's alert sink: each alert of the conversion is a modal box
// whose first button, "Quit", asks the application to quit once the work in
// hand is done; the other, the default, only closes it.

#include <Alerts.h>

class AlertBoxes : public AlertSink {
public:
    void Tell(AlertKind kind, const char* text) override;
};
