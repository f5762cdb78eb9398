/*
 * Measures elapsed time on the steady clock and reduces repeated runs to their median.
 */
#include "BenchKit.h"

#include <algorithm>

namespace gfbench {

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Sorted values 1, 2, 3, 8 give middle 2 and (2 + 3) / 2 = 2.5.
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace gfbench
