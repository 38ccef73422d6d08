/*
 * Turns a bone driver's limit, held to 0..45 degrees, into radians; NaN counts as 0.
 */
#include <cmath>

#include "core/bones.hpp"

namespace core::bones {

float BoneDriver::max_rad() const { return std::fmin(std::fmax(max_deg, 0.0f), 45.0f) * 0.017453292f; }

}  // namespace core::bones
