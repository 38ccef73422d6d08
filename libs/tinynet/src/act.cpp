#include <cmath>

#include "paths.hpp"

namespace tinynet::kernels {

// max and min written as comparisons, so that they agree with the vector
// max and min instructions of the AVX2 paths on every input.
float activate(Act act, float v) {
  const auto max0 = [](float a) { return a > 0.0f ? a : 0.0f; };
  const auto min6 = [](float a) { return a < 6.0f ? a : 6.0f; };
  switch (act) {
    case Act::None: return v;
    case Act::Relu: return max0(v);
    case Act::Relu6: return min6(max0(v));
    case Act::HardSwish: return v * min6(max0(v + 3.0f)) / 6.0f;
    case Act::Sigmoid: return 1.0f / (std::exp(-v) + 1.0f);
  }
  return v;
}

void activate_all(Act act, std::span<float> values) {
  if (act == Act::None) return;
  for (float& v : values) v = activate(act, v);
}

}  // namespace tinynet::kernels
