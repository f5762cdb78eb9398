#include "BenchKit.h"

namespace gfbench {

int32 CountingAlerts::PresentAlert(const AlertRequest& request)
{
    if (count++ == 0)
        first = request.title + ": " + request.text;
    return 1;
}

}  // namespace gfbench
