#pragma once
// The shaders' own formulas in C++, the values the probe programs are held to:
// the hashes and GLSL's smoothstep.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render_test {

inline std::uint32_t hash_u(std::uint32_t x) {
  std::uint32_t v = x * 747796405u + 2891336453u;
  v = ((v >> ((v >> 28u) + 4u)) ^ v) * 277803737u;
  return (v >> 22u) ^ v;
}
inline float hash1(std::uint32_t x) { return static_cast<float>(hash_u(x) >> 8u) / 16777216.0f; }
inline std::uint32_t hash2u(std::uint32_t a, std::uint32_t b) { return hash_u(a ^ hash_u(b + 0x9e3779b9u)); }
inline float hash3f(float x, float y, float z) {
  const auto cell = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(v)) + 4096); };
  return hash1(cell(x) ^ hash_u(cell(y) ^ hash_u(cell(z))));
}

inline float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace render_test
