/*
 * Chooses the photo behind a screen and paints it blurred and slowly moving. `screen_backdrop` and
 * `cross_fading_backdrop` turn a screen into pictures with opacities, and `drift` supplies the
 * motion from the clock. Both end in `blurred_backdrop`, which takes its small blurred images from
 * the frame's cache, so only the placement and blending are redone while a cached blur lasts.
 */
#include "backdrop.hpp"

#include <cmath>
#include <numbers>

#include "stage_overlay/classic/blur_cache.hpp"
#include "stage_overlay/classic/pixels.hpp"

namespace stage_overlay::classic {
namespace {

constexpr float kBackdropAlpha = 0.6f;
constexpr std::uint64_t kDriftPeriodMs = 40000;

// Rounding up keeps a partial last block covered: 1081 / 4 gives 271, not 270.
std::uint32_t ceil_div(std::uint32_t a, std::uint32_t b) { return (a + b - 1) / b; }

// The picture covering a small image of sw × sh, blurred.
std::optional<draw::Image> small_blurred(const draw::Image& picture, std::uint32_t sw, std::uint32_t sh,
                                         const themes::Theme& theme) {
  std::vector<std::uint8_t> pixels(std::size_t{sw} * sh * 4);
  {
    // The inner scope ends the surface before the blur rewrites its bytes and the vector is moved
    // away.
    draw::Surface small(pixels, sw, sh, theme);
    cover_picture(small, picture, 0, 0, static_cast<float>(sw), static_cast<float>(sh), 0);
  }
  box_blur(pixels, sw, sh);
  return draw::Image::from_premultiplied(sw, sh, std::move(pixels));
}

ClassicScreen shown(const ScreenAt& at) { return at.previous().value_or(at.screen); }

std::optional<draw::Image> photo_of(const Frame& f, ClassicScreen screen) {
  const auto address = screen_photo(f.battle, screen);
  return address ? f.picture(*address) : std::nullopt;
}

// The screen that showed 1 ms before the current one began.
std::optional<ScreenAt> screen_before(const Frame& f, const ScreenAt& at) {
  const std::uint64_t since = f.clock.ended ? f.clock.since_end_ms : f.clock.since_start_ms;
  // Without this test the unsigned subtraction below would wrap. With 10000 ms on the clock and
  // 400 ms elapsed, the moment asked for is 9599; with 400 on both there is none.
  if (since < at.elapsed_ms + 1) return std::nullopt;
  const std::uint64_t earlier = since - at.elapsed_ms - 1;
  // After the end, the time since the start is passed unchanged and the time since the end is
  // moved back; before it, the start time itself is moved back.
  return f.clock.ended ? screen_at(f.battle, f.timing, f.clock.since_start_ms, true, earlier)
                       : screen_at(f.battle, f.timing, earlier, false, 0);
}

}  // namespace

draw::Affine drift(const Frame& f) {
  // Taking the remainder on the integer keeps precision for large clock values, and the wrap falls
  // on a full turn, so the motion does not jump.
  const double a = 2 * std::numbers::pi * static_cast<double>(f.clock.now_ms % kDriftPeriodMs) / kDriftPeriodMs;
  const double s = 1.12 + 0.06 * std::sin(a);
  // Enlarging by `s` leaves (s - 1) / 2 of the canvas hanging over on either side, and the shift
  // uses at most 80% of that, so no edge of the picture comes into view. At a = 0 on a 1920-wide
  // canvas, s = 1.12 overhangs by 115.2 and the shift is 92.16.
  const double d = (s - 1) / 2 * 0.8;
  return about_centre(f, s, std::cos(a) * d * f.w, std::sin(2 * a) * d * f.h);
}

void blurred_backdrop(const Frame& f, const std::vector<BackdropEntry>& entries, const draw::Affine& place) {
  if (entries.empty()) return;
  const std::uint32_t width = f.surface.width(), height = f.surface.height();
  const std::uint32_t qw = ceil_div(width, 4), qh = ceil_div(height, 4);
  // At least one pixel, because the scale below divides by these.
  const std::uint32_t sw = std::max(ceil_div(width, 8), 1u), sh = std::max(ceil_div(height, 8), 1u);
  std::vector<std::uint8_t> quarter(std::size_t{qw} * qh * 4);
  {
    draw::Surface layer_surface(quarter, qw, qh, f.surface.theme());
    for (const BackdropEntry& entry : entries) {
      std::optional<draw::Image> small;
      // The size is part of the key, so a resized canvas gets its own blur. If the small image
      // cannot be made, the original picture is returned and cached instead, and the size test
      // below skips it when its dimensions differ.
      const draw::Image blurred = f.blurs.get({entry.picture.id(), sw, sh}, [&] {
        small = small_blurred(entry.picture, sw, sh, f.surface.theme());
        return small ? *small : entry.picture;
      });
      if (blurred.width() != sw || blurred.height() != sh) continue;
      // The order matters: up to canvas size first, since `place` works in canvas units, then down
      // to the quarter buffer. Dividing by the real small size keeps edges aligned when the canvas
      // is not a multiple of 8.
      const draw::Affine to_quarter = draw::Affine::scale(static_cast<double>(width) / sw, static_cast<double>(height) / sh)
                                          .then(place)
                                          .then(draw::Affine::scale(0.25, 0.25));
      layer_surface.picture(blurred, to_quarter, draw::Filter::Bilinear, std::clamp(entry.opacity, 0.0f, 1.0f));
    }
  }
  f.surface.with_pixels([&](std::span<std::uint8_t> canvas) { upscale4_over(quarter, qw, qh, canvas, width, height); });
}

void screen_backdrop(const Frame& f, const ScreenAt& at, float fade) {
  if (!(fade > 0)) return;
  const auto photo = photo_of(f, shown(at));
  if (!photo) return;
  blurred_backdrop(f, {{*photo, kBackdropAlpha * std::min(fade, 1.0f)}}, drift(f));
}

void cross_fading_backdrop(const Frame& f, const ScreenAt& at, bool countdown) {
  const ClassicScreen screen = countdown ? ClassicScreen::TeamScores : shown(at);
  const auto address = screen_photo(f.battle, screen);
  const auto current = address ? f.picture(*address) : std::nullopt;
  if (!current) return;
  const float t = static_cast<float>(at.elapsed_ms) / 600.0f;
  std::vector<BackdropEntry> entries;
  if (t < 1) {
    if (const auto before = screen_before(f, at)) {
      const auto old_address = screen_photo(f.battle, shown(*before));
      // Two screens sharing a photo need no fade, so the picture is not blended over itself.
      if (old_address && *old_address != *address) {
        if (const auto old = f.picture(*old_address)) entries.push_back({*old, kBackdropAlpha});
      }
    }
  }
  // The new picture goes over the old one, which stays at 0.6: after 300 ms, t is 0.5 and the new
  // one has 0.3. With no older picture to cover, it starts at the full 0.6.
  entries.push_back({*current, entries.empty() ? kBackdropAlpha : kBackdropAlpha * t});
  blurred_backdrop(f, entries, drift(f));
}

}  // namespace stage_overlay::classic
