#include "gpu_compositor/uniforms.hpp"

#include <cmath>

namespace gpu_compositor {

LayerUniform uniform_key(std::array<float, 2> f, const std::optional<KeyParams>& key, const Transform& place,
                         float alpha, float key_mode) {
  const KeyParams& k = key ? *key : kDefaultKey;
  // The byte floor the processor key tests the green lead against, so both
  // paths leave exactly the same pixels unkeyed.
  const float lead_floor = (std::floor(k.lead_low * 255.0f) + 0.5f) / 255.0f;
  return LayerUniform{
      .f = f,
      .alpha = alpha,
      .key = key_mode,
      .place = place,
      .kc = {k.key_r, k.key_g, k.key_b, k.similarity},
      .kp = {k.smoothness, k.spill, k.lead_low, k.lead_high},
      .ks = {k.sat_low, k.sat_high, lead_floor, 0.0f},
  };
}

LayerUniform identity_uniform() { return uniform_key({1, 1}, std::nullopt, Transform{}, 1.0f, 0.0f); }

}  // namespace gpu_compositor
