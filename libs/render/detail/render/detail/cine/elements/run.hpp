#pragma once
// A stretch of bars in which one part of an element rig is live.
#include <cstddef>

namespace render::cine::elements {

// Part `index` is live for bars start <= B < end; lists are in start order.
struct Run {
  std::size_t index = 0;
  float start = 0.0f;
  float end = 0.0f;
  friend bool operator==(const Run&, const Run&) = default;
};

}  // namespace render::cine::elements
