#pragma once
// Where a part is drawn: the box of a turned item and the matrix that maps
// the box back into the item's picture, and the box that keeps a picture's
// aspect ratio inside its item.
#include <array>
#include <cstdint>

#include "gpu_compositor/transform.hpp"

namespace player::scene {

// x, y, w, h as fractions of the 1080 x 1920 output.
using Box = std::array<float, 4>;

// The placement of an item turned by `rot` degrees clockwise about its
// centre; `box` becomes the drawn box (the turned item's bounding box).
gpu_compositor::Transform turn(double rot, Box& box);

// The largest box of the content's aspect ratio centred in `box`; `box`
// itself when either content side is 0.
Box fitted(const Box& box, std::uint32_t content_w, std::uint32_t content_h);

}  // namespace player::scene
