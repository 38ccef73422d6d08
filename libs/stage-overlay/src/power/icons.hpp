#pragma once
// The four card icons in a unit square (x right, y down, centre 0, 0)
// (private to the power module).
#include <vector>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/power.hpp"

namespace stage_overlay::power {

struct IconShape {
  draw::MaybePath path;
  bool even_odd = false;
};

struct Icon {
  std::vector<IconShape> outline;  // stroked dark, then filled white
  std::vector<IconShape> detail;   // filled with the deep colour
};

// Nothing for a multiplier, which shows its label instead.
Icon icon_for(Art art);

// The path with every point taken through `t`.
draw::MaybePath transformed(const draw::MaybePath& path, const draw::Affine& t);

}  // namespace stage_overlay::power
