#pragma once
// The strange attractors an emitter's particles can trace, and the one
// integration step the particle pool repeats to walk an attractor's path.
#include <array>
#include <cstdint>

#include "json/record.hpp"

namespace core::visuals {

// Lorenz (σ 10, ρ 28, β 8/3), Aizawa (a 0.95, b 0.7, c 0.6, d 3.5, e 0.25,
// f 0.1), Thomas (b 0.208186) and Halvorsen (a 1.89).
enum class Attractor : std::uint8_t { Lorenz, Aizawa, Thomas, Halvorsen };

// `p` after one classical fourth-order Runge–Kutta step of length `h`, all in
// 32-bit floats. `kind` is an `Attractor`'s position; any other code walks
// the Lorenz system.
std::array<float, 3> attractor_step(const std::array<float, 3>& p, std::uint8_t kind, float h);

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::Attractor> =
    json::enumeration<core::visuals::Attractor>("lorenz", "aizawa", "thomas", "halvorsen");
