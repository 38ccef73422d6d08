#pragma once
// Brings a BGRA picture to another size: the whole picture at its own aspect
// ratio, centred, with opaque black bars around it.
#include <cstdint>
#include <optional>

#include "camcore/pictures.hpp"

namespace camcore {

struct BgraView {
  const std::uint8_t* data;
  long width, height, stride;
};

struct BgraTarget {
  std::uint8_t* data;
  long width, height, stride;
};

// Scales `from` bilinearly into the letterbox fit of `into` and fills the bars
// black. Gives the fitted rectangle, or nothing (and `into` untouched) when
// the fit is under 2 x 2 pixels.
std::optional<PixelRect> scale_letterboxed(const BgraView& from, const BgraTarget& into);

}  // namespace camcore
