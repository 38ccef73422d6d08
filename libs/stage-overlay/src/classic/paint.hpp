#pragma once
// The drawing operations all classic screens share: the frame they draw in,
// fit text, cover pictures, plain fills, layers and the colour gradient of a
// look.
#include <functional>
#include <optional>
#include <string_view>

#include "stage_overlay/classic/blur_cache.hpp"
#include "stage_overlay/classic/timing.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::classic {

// Everything one frame's drawing reads.
struct Frame {
  draw::Surface& surface;
  const model::BattleState& battle;
  const PictureLookup& pictures;
  BlurCache& blurs;
  ClassicClock clock;
  Timing timing;
  float w = 0;
  float h = 0;
  float u = 0;  // min(w, h) / 100
  float p = 0;  // a pixel of a 1920-wide canvas

  std::optional<draw::Image> picture(std::string_view address) const;
};

using Rgb = themes::Rgb;
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kAmber{0xFB, 0xBF, 0x24};
inline constexpr Rgb kGold{0xFF, 0xD7, 0x00};
inline constexpr Rgb kDeepAmber{0xF5, 0x9E, 0x0B};
inline constexpr Rgb kIndigo{0x66, 0x7E, 0xEA};
inline constexpr Rgb kPurple{0x76, 0x4B, 0xA2};
inline constexpr Rgb kCountdownRed{0xFF, 0x30, 0x30};

enum class FaceKind { Text, Number };

draw::Color color(Rgb rgb, float alpha);

// Measured at `size`; shrunk (not below 0.55 of it) to `max_width`, cut to
// it, and drawn centred on x with its middle on y.
void fit_text(draw::Surface& s, FaceKind face, Rgb rgb, std::string_view text, float size, float alpha, float x,
              float y, float max_width);
// The picture scaled to cover the rectangle, centred, in a rounded rectangle.
void cover_picture(draw::Surface& s, const draw::Image& image, float x, float y, float w, float h, float radius);
void fill(draw::Surface& s, const draw::MaybePath& path, Rgb rgb, float alpha);
void fill_gradient(draw::Surface& s, const draw::MaybePath& path, draw::Point from, Rgb first, draw::Point to,
                   Rgb second, float alpha = 1);
void stroke(draw::Surface& s, const draw::MaybePath& path, Rgb rgb, float alpha, float width);

// `content` drawn at `opacity` with `transform`: through a canvas-sized
// pixmap of its own when either is not neutral, straight onto the canvas when
// that pixmap cannot be made.
using Content = std::function<void(const Frame&)>;
void layer(const Frame& f, float opacity, const draw::Affine& transform, const Content& content);
void layer(const Frame& f, float opacity, const Content& content);
// Scaling by `scale` about the canvas centre, then moving by (dx, dy).
draw::Affine about_centre(const Frame& f, double scale, double dx, double dy);

// The look's colour gradient over the canvas at `elapsed_ms`.
void look_gradient(const Frame& f, const Look& look, float elapsed_ms);
// The colour of a hue as the look draws it.
Rgb look_color(float hue);

// 1 − (1 − clamp(t, 0, 1))³.
float ease_out(float t);

}  // namespace stage_overlay::classic
