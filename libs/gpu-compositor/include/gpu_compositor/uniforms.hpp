#pragma once
// The uniform records the compositor's shaders read, declared once here with
// their byte layout checked (std140: vectors of four floats), and
// `uniform_key`, which packs a layer's placement, colour and key.
#include <array>
#include <cstddef>
#include <optional>

#include "gpu_compositor/transform.hpp"

namespace gpu_compositor {

// The ten green-key numbers, in the order the camera looks give them.
struct KeyParams {
  float lead_low, lead_high;  // green-excess gate
  float sat_low, sat_high;    // chroma gate
  float key_r, key_g, key_b;  // 0..1
  float similarity, smoothness, spill;
  bool operator==(const KeyParams&) const = default;
};

// The key a layer drawn with key mode 1 uses when it brings none of its own.
inline constexpr KeyParams kDefaultKey{0.015f, 0.05f, 0.04f, 0.075f, 0.0f, 0.85f, 0.2f, 0.3f, 0.1f, 1.0f};

// How a layer's alpha is made.
enum class KeyMode : int {
  None = 0,
  Green = 1,
  StraightAlpha = 2,  // the picture's own alpha
  PackedAlpha = 3,    // colour in the left half, alpha in the right half
  LightOnBlack = 4,
};

// `P`: the layer uniform (group 0, binding 2).
struct LayerUniform {
  std::array<float, 2> f;  // fit scale in source order
  float alpha;
  float key;  // a `KeyMode` as a float
  Transform place;
  std::array<float, 4> kc;  // key colour red, green, blue, similarity
  std::array<float, 4> kp;  // smoothness, spill, lead gate low, lead gate high
  std::array<float, 4> ks;  // saturation gate low, high, lead floor, 0
};
static_assert(sizeof(LayerUniform) == 128);
static_assert(offsetof(LayerUniform, alpha) == 8 && offsetof(LayerUniform, key) == 12);
static_assert(offsetof(LayerUniform, place) == 16 && offsetof(LayerUniform, kc) == 80);
static_assert(offsetof(LayerUniform, kp) == 96 && offsetof(LayerUniform, ks) == 112);

// `G`: the grade uniform (group 1, binding 1 of the graded pipelines).
struct GradeUniform {
  std::array<float, 4> lift;   // red, green, blue lift, grade amount
  std::array<float, 4> gamma;  // red, green, blue gamma, LUT edge size
  std::array<float, 4> gain;   // red, green, blue gain, unused
  std::array<float, 4> tint;   // red, green, blue tint, tint mix
};
static_assert(sizeof(GradeUniform) == 64);
static_assert(offsetof(GradeUniform, gamma) == 16 && offsetof(GradeUniform, gain) == 32);
static_assert(offsetof(GradeUniform, tint) == 48);

// `cut`: one vector whose meaning depends on the pipeline (group 0, binding 4
// of the cutout layout).
using CutUniform = std::array<float, 4>;
static_assert(sizeof(CutUniform) == 16);

// `L`: the light lines (group 0, binding 0 of the lines layout).
inline constexpr std::size_t kMaxLines = 16;
struct LinesUniform {
  std::array<float, 4> head;  // line count, output width and height in pixels, 0
  // Three per line: end points (x0, y0, x1, y1) as output fractions; colour
  // (red, green, blue, alpha); core width and glow radius in pixels, two unused.
  std::array<std::array<float, 4>, kMaxLines * 3> v;
};
static_assert(sizeof(LinesUniform) == 784);
static_assert(offsetof(LinesUniform, v) == 16);

// The layer uniform of a picture with fit scale `f` drawn at `place`. The key
// floats always hold `key` or the default key; `key_mode` alone decides
// whether keying happens.
LayerUniform uniform_key(std::array<float, 2> f, const std::optional<KeyParams>& key, const Transform& place,
                         float alpha, float key_mode);

// A picture drawn one to one over the whole output: fit (1, 1), no key,
// identity placement, alpha 1.
LayerUniform identity_uniform();

}  // namespace gpu_compositor
