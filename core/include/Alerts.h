#pragma once
// The two alerts through which the walks, the handlers and the application
// report failures, and the seam through which the application shows them to
// the user. Both return once the user has answered; the work in hand goes on.

enum class AlertKind {
    Info,
    Error,
};

class AlertSink {
public:
    virtual ~AlertSink() = default;
    // Shows `text` as it is (never as a format) and returns once it has been
    // answered. Called on the thread that runs the conversion step.
    virtual void Tell(AlertKind kind, const char* text) = 0;
};

// Installs the application's sink (null removes it); returns the previous one.
// With none installed, an alert is written to standard error as
// "INFO: text" or "ERROR: text", and the work goes on.
AlertSink* set_alert_sink(AlertSink* sink);
AlertSink* alert_sink();

// "INFO" or "ERROR": the alert's title wherever it is shown.
const char* alert_title(AlertKind kind);

void ThrowInfo(const char* text);
void ThrowError(const char* text);
