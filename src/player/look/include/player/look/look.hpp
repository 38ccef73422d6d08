#pragma once
// The per-source picture settings of a camera (its look) and the numbers the
// compositors draw with. Values are stored as given and brought into their
// working ranges only when used (`Look::sanitized`).
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "gpu_compositor/transform.hpp"
#include "player/look/orientation.hpp"
#include "vcam_core/frame.hpp"

namespace player::look {

// A part of a picture, as fractions 0..1 of its width and height.
struct Window {
  double x = 0, y = 0, w = 1, h = 1;
  bool operator==(const Window&) const = default;
};

// Where the picture lies on the 1080 x 1920 output, in output pixels.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = vcam_core::kOutputSize.width;
  std::uint32_t h = vcam_core::kOutputSize.height;
  bool operator==(const Rect&) const = default;
};

// Edges cut off the picture as shown, in 1/10,000 of its width or height.
struct Crop {
  std::uint16_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Crop&) const = default;

  Crop limited() const;  // at least 5 % of each dimension remains; left and top win
  Window window() const;
};

// The ten green-key numbers both compositors take.
struct KeyParams {
  float lead_low, lead_high;  // green-excess gate
  float sat_low, sat_high;    // chroma gate
  float key_r, key_g, key_b;  // 0..1
  float similarity, smoothness, spill;
};

using Rgb = std::array<std::uint8_t, 3>;
inline constexpr std::array<float, 3> kDefaultKeyColour{0.0f, 0.85f, 0.2f};

struct Green {
  bool on = false;
  std::optional<Rgb> color;  // none: the standard key colour
  std::int16_t strength = 0;
  std::int16_t softness = 0;
  std::uint8_t glow = 100;            // per cent of the green spill removed
  std::optional<std::uint8_t> screen;  // display captured behind the person
  bool stage = false;
  bool cutout = false;

  // Equal when every setting is equal (absent colours and screens alike).
  bool operator==(const Green&) const = default;
  KeyParams params() const;
  std::array<float, 3> key_colour() const;  // 0..1
};

struct Look {
  std::uint16_t rotation = 0;  // degrees clockwise; used as the nearest quarter turn
  bool flip_h = false;
  bool flip_v = false;
  std::int16_t brightness = 0;
  std::int16_t contrast = 0;
  std::int16_t saturation = 0;
  std::int16_t gamma = 0;
  Rect rect;
  Crop crop;
  Green green;
  bool operator==(const Look&) const = default;

  Look sanitized() const;
  Orientation orientation() const { return look::orientation(rotation, flip_h, flip_v); }
  // Of a sanitized look.
  gpu_compositor::Transform transform() const;
  // True when brightness, contrast, saturation or gamma change colours.
  bool grades_colour() const { return brightness != 0 || contrast != 0 || saturation != 0 || gamma != 0; }
};

// Maps a point of the output (fractions of its size) to the point of the
// camera picture shown there (fractions of the picture's size); nothing for a
// point outside the layer rectangle or a picture without size.
std::optional<std::pair<double, double>> source_point(const Look& look, const Window& window, std::uint32_t width,
                                                      std::uint32_t height, double x, double y);

}  // namespace player::look
