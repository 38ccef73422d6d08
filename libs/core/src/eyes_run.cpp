/*
 * Sorts eye runs by start, with uncued runs before cued ones at the same start and remaining ties
 * in their given order.
 */
#include "core/eyes_run.hpp"

#include <algorithm>
#include <compare>

namespace core::fx_channels {

void order_eye_runs(std::vector<EyesRun> &runs) {
  std::ranges::stable_sort(runs, [](const EyesRun &a, const EyesRun &b) {
    if (const auto by_start = std::strong_order(a.start, b.start); by_start != 0) return by_start < 0;
    return !a.cued && b.cued;
  });
}

}  // namespace core::fx_channels
