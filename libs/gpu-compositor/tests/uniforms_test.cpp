// The layer uniform's bytes as the shaders read them.
#include <gtest/gtest.h>

#include <cstring>

#include "gpu_compositor/uniforms.hpp"

namespace gpu_compositor {
namespace {

// Copying the raw bytes checks the layout itself, not the field names. LayerUniform has to be
// exactly 32 floats, 128 bytes, to fill the array.
std::array<float, 32> floats_of(const LayerUniform& u) {
  std::array<float, 32> out;
  std::memcpy(out.data(), &u, sizeof(u));
  return out;
}

// The values differ within each group, so fields written in the wrong order show up. The floor
// comes from the default 0.015: 0.015 x 255 = 3.825, cut to 3, plus a half gives 3.5 / 255.
TEST(UniformKey, WithoutAKeyTheDefaultsAreStillWritten) {
  Transform place;
  place.rect = {0.1f, 0.2f, 0.3f, 0.4f};
  place.m = {0, 1, -1, 0};
  place.color = {1.2f, 0.1f, 0.9f, 1.5f};
  place.crop = {0.05f, 0.06f, 0.7f, 0.8f};
  const auto f = floats_of(uniform_key({0.5f, 1}, std::nullopt, place, 0.75f, 0));
  const std::array<float, 32> expected{0.5f, 1, 0.75f, 0,                                 // f, alpha, key mode
                                       0.1f, 0.2f, 0.3f, 0.4f, 0, 1, -1, 0,               // rect, m
                                       1.2f, 0.1f, 0.9f, 1.5f, 0.05f, 0.06f, 0.7f, 0.8f,  // color, crop
                                       0, 0.85f, 0.2f, 0.3f,                              // key colour, similarity
                                       0.1f, 1.0f, 0.015f, 0.05f,                         // smoothness, spill, lead gate
                                       0.04f, 0.075f, 3.5f / 255.0f, 0};                  // saturation gate, floor
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_FLOAT_EQ(f[i], expected[i]) << "float " << i;
}

TEST(UniformKey, AGivenKeyFillsTheKeyFloatsAndDerivesTheFloor) {
  // The order changes on the way: the first four values, the gates, land in floats 26 to 29, after
  // the other six in 20 to 25.
  const KeyParams key{0.03f, 0.08f, 0.02f, 0.09f, 0.1f, 0.7f, 0.3f, 0.25f, 0.2f, 0.5f};
  const auto f = floats_of(uniform_key({1, 1}, key, Transform{}, 1, 1));
  EXPECT_FLOAT_EQ(f[3], 1);
  const std::array<float, 12> expected{0.1f, 0.7f, 0.3f, 0.25f, 0.2f, 0.5f, 0.03f, 0.08f, 0.02f, 0.09f,
                                       (7 + 0.5f) / 255.0f, 0};  // floor(0.03 x 255) = 7
  // The key block starts at float 20, behind 4 floats of fit, alpha and mode and 16 of placement.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(f[20 + i], expected[i]) << "float " << 20 + i;
}

}  // namespace
}  // namespace gpu_compositor
