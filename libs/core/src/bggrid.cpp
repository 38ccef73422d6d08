#include "core/bggrid.hpp"

#include "checks.hpp"

namespace show_core::bggrid {

using checks::fail;
using checks::within;

std::expected<void, std::string> BgGrid::validate() const {
  if (!within(visible, 0.0f, 1.0f)) return fail("bg_grid visible must be 0..1");
  if (!(distance > 0.0f && cells[0] >= 1.0f && cells[1] >= 1.0f))
    return fail("bg_grid distance must be > 0 and cells >= 1");
  if (!(swap_bars[0] >= 1 && swap_bars[0] <= swap_bars[1]))
    return fail("bg_grid swap_bars must be [min, max] with 0 < min <= max");
  if (!within(swap_share, 0.0f, 1.0f)) return fail("bg_grid swap_share must be 0..1");
  return {};
}

}  // namespace show_core::bggrid
