#pragma once
// What a fill or stroke paints with: a solid colour, a linear or radial
// gradient, or a picture. Fallbacks (a solid colour for a gradient of no
// length, nothing for a radial of no radius) are decided here, before the
// rasterizer sees the shader.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::draw {

// A fraction 0..1 as a byte: round(a·255), clamped; NaN gives 0.
std::uint8_t byte(float fraction);

// Straight (not premultiplied) colour, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  static Color of(themes::Rgb rgb, std::uint8_t alpha = 255);
};

inline constexpr themes::Rgb kBlack{0, 0, 0};

struct Stop {
  float offset = 0;
  Color color;
};

enum class Filter : std::uint8_t { Nearest, Bilinear };

struct Solid {
  Color color;
};
struct LinearGradient {
  Point from, to;
  std::vector<Stop> stops;
};
// Circular in its own space; `transform` takes it to the picture (a
// non-uniform scale makes an ellipse).
struct RadialGradient {
  Point center;
  float radius = 0;
  std::vector<Stop> stops;
  Affine transform;
};
// The picture, placed by `transform` (picture pixels to surface pixels); the
// edge pixels extend beyond it.
struct ImagePattern {
  Image image;
  Affine transform;
  Filter filter = Filter::Bilinear;
};

using Shader = std::variant<Solid, LinearGradient, RadialGradient, ImagePattern>;

// Vertical gradient from `top` at y0 to `bottom` at y1, edge colours beyond;
// solid `top` when y0 = y1 or either is not finite.
Shader vgrad(Color top, Color bottom, float y0, float y1);
// The vertical gradient of a team colour: 22 % lighter at y0 to 30 % darker
// at y1, both at `alpha`.
Shader side_gradient(themes::Rgb rgb, std::uint8_t alpha, float y0, float y1);
inline Shader side_grad(themes::Rgb rgb, float y0, float y1) { return side_gradient(rgb, 255, y0, y1); }
// Nothing when the radius is not positive and finite or the transform cannot
// be inverted.
std::optional<Shader> radial(Point center, float radius, std::vector<Stop> stops, Affine transform = {});

}  // namespace stage_overlay::draw
