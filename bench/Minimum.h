// The statistic the benchmarks report beside the mean: the fastest of a
// case's repetitions, the one the rest of a busy machine disturbed least.
#pragma once

#include <algorithm>
#include <vector>

namespace Bench {

inline double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

} // namespace Bench
