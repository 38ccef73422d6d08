#pragma once
// How the Cutter smooths successive masks and turns them into 8-bit alpha.
#include <cstdint>
#include <span>
#include <vector>

namespace vision::person {

// One stored mask value after a new one arrives: a change of 0.3 or more is
// taken whole, one of 0.04 or less is ignored (sensor noise), and one between
// moves 60 % of the way.
float blend(float old_value, float new_value);

// The alpha of a width x height mask: 255 times the mean over each pixel's
// 3 x 3 neighbourhood inside the mask, rounded half away from zero.
std::vector<std::uint8_t> alpha_of(std::span<const float> mask, std::uint32_t width, std::uint32_t height);
// The same into `alpha`, its memory reused.
void alpha_into(std::span<const float> mask, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& alpha);

}  // namespace vision::person
