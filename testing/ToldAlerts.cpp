/*
 * Records alerts under a lock, so that several threads may tell them, and lets a sink stand in for
 * the previous one during an object's lifetime.
 */
#include "ToldAlerts.h"

namespace gftest {

std::string ToldAlert::Line() const
{
    return std::string(alert_title(kind)) + ": " + text;
}

void ToldAlerts::Tell(AlertKind kind, const char* text)
{
    std::lock_guard lock(fTelling);
    seen.push_back({ kind, text });
}

AlertsToldTo::AlertsToldTo(AlertSink& sink) : fPrevious(set_alert_sink(&sink)) { }

AlertsToldTo::~AlertsToldTo()
{
    set_alert_sink(fPrevious);
}

}  // namespace gftest
