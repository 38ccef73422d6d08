#pragma once
// Small values that several render tests build their cases from.
#include <array>
#include <cstddef>
#include <vector>

#include "render/worlds/world_pass.hpp"

namespace render_test {

// A world palette whose slot s is (s, 0.5, 0.25), so that a colour tells its slot.
inline const render::visuals::worlds::Palette kSlotPalette = [](std::size_t slot) {
  return std::array<float, 3>{static_cast<float>(slot), 0.5f, 0.25f};
};

// The three corners of a right triangle in the z = 0 plane, as a glTF position list.
inline const std::vector<float> kTriangle{0, 0, 0, 1, 0, 0, 0, 1, 0};

}  // namespace render_test
