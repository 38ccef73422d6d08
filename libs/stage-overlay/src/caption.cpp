/*
 * Draws caption text, its rounded backdrop and a soft haze straight into a caller's RGBA buffer.
 * The buffer functions go through `on_buffer`, which wraps the bytes in a surface for the length
 * of one call, so no drawing state survives between calls. Text passes through `fit`, which
 * settles size and clipping, and then through the glitch frame that `line` draws centred in its
 * box. `text_width_in` picks its face and rounds its size by the same rules, but does not shrink
 * or clip.
 */
#include "stage_overlay/caption.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "stage_overlay/glitch.hpp"

namespace stage_overlay::caption {
namespace {

constexpr float kMinShrink = 0.55f;

// Relies on the theme list having a first entry whose id resolves, because both results are
// dereferenced directly.
const themes::Theme& caption_theme() { return *themes::theme_by_id(themes::theme_list()[0].id); }

// Red sits in the lowest byte and alpha in the highest: 0x80FF0010 gives red 0x10, green 0x00,
// blue 0xFF, and `alpha_of` returns 128 / 255, about 0.5.
themes::Rgb rgb_of(Rgba c) {
  return {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF),
          static_cast<std::uint8_t>((c >> 16) & 0xFF)};
}
float alpha_of(Rgba c) { return static_cast<float>(c >> 24) / 255.0f; }

// Runs `paint` on a surface over the buffer when it holds exactly that picture.
template <typename Paint>
void on_buffer(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Paint&& paint) {
  // A buffer of any other size is left untouched and nothing is reported. Widening `width` first
  // keeps the product from wrapping at 32 bits.
  if (width == 0 || height == 0 || buffer.size() != std::size_t{width} * height * 4) return;
  draw::Surface surface(buffer, width, height, caption_theme());
  paint(surface);
}

}  // namespace

// Rounds a size down to the ladder 8 × 1.125ⁿ, where n may be negative for sizes under 8. A size
// of 40 gives log(5) / log(1.125) ≈ 13.66, so n = 13 and the result is about 36.99. Zero, negative
// and non-finite sizes come back unchanged, as they have no usable logarithm.
float laddered(float size) {
  if (!std::isfinite(size) || !(size > 0)) return size;
  // The 0.001 keeps a size already on the ladder where it is: 9 should give exactly 1, and a
  // rounding error just below that would otherwise drop it to 8.
  const double step = std::floor(std::log(size / 8.0) / std::log(1.125) + 0.001);
  return static_cast<float>(8.0 * std::pow(1.125, step));
}

const draw::Face& face_for(std::string_view font) {
  if (font.empty()) {
    const draw::Face* system = draw::text_face::FACE.get();
    return system ? *system : draw::faces::FACES[0];
  }
  return draw::face_named(font);
}

// Starts from 80% of the box height, rounded to the ladder, and measures once. In a 400 × 50 box
// the size starts near 36.99; a text 500 wide is scaled by 0.8 to about 29.6, while one 1000 wide
// stops at 0.55, about 20.3, and `clip` cuts the rest. The shrunk size is not rounded to the
// ladder again.
Fitted fit(std::string_view text, Box box, const draw::Face& face) {
  const float tall = 0.8f * static_cast<float>(box.h);
  float size = tall > 0 ? laddered(tall) : tall;
  const float room = static_cast<float>(box.w);
  const float width = draw::Type{face, size}.width(text);
  if (width > room && width > 0) size *= std::max(room / width, kMinShrink);
  return {size, draw::Type{face, size}.clip(text, room)};
}

void line(draw::Surface& surface, Box box, std::string_view text, const Style& style, double seed, float fade,
          const draw::Face& face) {
  const Fitted fitted = fit(text, box, face);
  const draw::Type type{face, fitted.size, fade, style.text, false};
  // The frame is built from the clipped text, so the effect works on what fits the box and not on
  // the full caption.
  const glitch::Frame frame = glitch::frame_with(fitted.text, style.glitch_start, style.now, seed,
                                                 {style.text, style.split_a, style.split_b}, style.show_all);
  surface.text_glitch(type, frame, draw::Align::Center, static_cast<float>(box.x + box.w / 2),
                      static_cast<float>(box.y + box.h / 2));
}

float text_width_in(std::string_view text, std::string_view font, float size) {
  return draw::Type{face_for(font), laddered(size)}.width(text);
}

void draw_line_in(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box box,
                  std::string_view text, const Style& style, std::uint32_t seed, std::string_view font) {
  on_buffer(buffer, width, height, [&](draw::Surface& s) { line(s, box, text, style, seed, 1, face_for(font)); });
}

void draw(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box backdrop,
          std::span<const Line> lines, float fade, Rgba backdrop_colour, const Style& style) {
  on_buffer(buffer, width, height, [&](draw::Surface& s) {
    // One clamped fade drives both the backdrop's alpha and the text, so they appear and vanish
    // together.
    const float f = std::clamp(fade, 0.0f, 1.0f);
    const float w = static_cast<float>(backdrop.w), h = static_cast<float>(backdrop.h);
    s.paint(draw::rrect(static_cast<float>(backdrop.x), static_cast<float>(backdrop.y), w, h, std::min(w, h) / 6),
            draw::Solid{draw::Color::of(rgb_of(backdrop_colour), draw::byte(alpha_of(backdrop_colour) * f))});
    const draw::Face& face = face_for("");
    // The line's index is its seed, so lines drawn in the same call get different seeds.
    for (std::size_t i = 0; i < lines.size(); ++i) line(s, lines[i].box, lines[i].text, style, static_cast<double>(i), f, face);
  });
}

void haze(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box box, Rgba colour,
          float fade) {
  // An empty box would give the gradient below a zero scale.
  if (box.w == 0 || box.h == 0) return;
  on_buffer(buffer, width, height, [&](draw::Surface& s) {
    const float a = std::clamp(fade, 0.0f, 1.0f) * alpha_of(colour);
    const themes::Rgb rgb = rgb_of(colour);
    const float hw = static_cast<float>(box.w) / 2, hh = static_cast<float>(box.h) / 2;
    // The gradient is defined on a unit circle at the origin, then stretched by half the box's
    // width and height and moved to its centre. A 200 × 100 box at (10, 20) gives an ellipse with
    // half-axes 100 and 50 around (110, 70), which fades to zero where it touches the box's edges.
    const auto shade = draw::radial({0, 0}, 1,
                                    {{0, draw::Color::of(rgb, draw::byte(a))},
                                     {0.5f, draw::Color::of(rgb, draw::byte(std::clamp(0.75f * a, 0.0f, 1.0f)))},
                                     {1, draw::Color::of(rgb, 0)}},
                                    draw::Affine::scale(hw, hh).then(draw::Affine::translate(
                                        static_cast<float>(box.x) + hw, static_cast<float>(box.y) + hh)));
    if (!shade) return;
    s.paint(draw::rect(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
                       static_cast<float>(box.h)),
            *shade);
  });
}

}  // namespace stage_overlay::caption
