/*
 * Counts alerts and keeps only the first one's title and text.
 */
#include "BenchKit.h"

namespace gfbench {

void CountingAlerts::Tell(AlertKind kind, const char* text)
{
    if (count++ == 0)
        first = std::string(alert_title(kind)) + ": " + text;
}

}  // namespace gfbench
