/*
 * Passes info and error texts to one installed sink, or prints them to stderr with a title when
 * there is none. set_alert_sink hands back the previous sink, so a caller can restore it.
 */
#include "Alerts.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<AlertSink*> sSink { nullptr };

void Tell(AlertKind kind, const char* text)
{
    if (text == nullptr)
        text = "";
    // Loaded once, so the test and the call use the same pointer.
    if (AlertSink* sink = sSink.load())
        sink->Tell(kind, text);
    else
        std::fprintf(stderr, "%s: %s\n", alert_title(kind), text);
}

}  // namespace

AlertSink* set_alert_sink(AlertSink* sink)
{
    return sSink.exchange(sink);
}

AlertSink* alert_sink()
{
    return sSink.load();
}

const char* alert_title(AlertKind kind)
{
    return kind == AlertKind::Info ? "INFO" : "ERROR";
}

void ThrowInfo(const char* text)
{
    Tell(AlertKind::Info, text);
}

void ThrowError(const char* text)
{
    Tell(AlertKind::Error, text);
}
