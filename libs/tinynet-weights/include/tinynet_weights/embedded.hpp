#pragma once
// The nets' trained weights files, whole, as built into the program.
#include <cstddef>
#include <span>

namespace tinynet_weights {

std::span<const std::byte> selfie();   // the segmentation net's ZQN1 file
std::span<const std::byte> movenet();  // the pose net's ZQN1 file

}  // namespace tinynet_weights
