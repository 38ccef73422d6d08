/*
 * Paints the gift screen from back to front: a gradient, the gifter's blurred picture, rising gift
 * icons, then the avatar with the name and gift lines. The backdrop and the icons are left out
 * when their pictures are unavailable, while the avatar falls back to initials.
 */
#include <cmath>

#include "backdrop.hpp"
#include "base/text.hpp"
#include "pieces.hpp"
#include "screens.hpp"
#include "stage_overlay/elements/names.hpp"

namespace stage_overlay::classic {
namespace {

constexpr int kRisingCopies = 10;
constexpr float kGoldenFraction = 0.618f;

// Ten copies of the gift's picture rising from the bottom edge, each coming
// back below once it has left the top.
void rising_copies(const Frame& f, const draw::Image& icon, float e) {
  for (int i = 0; i < kRisingCopies; ++i) {
    const float fi = static_cast<float>(i);
    // Size repeats after three copies and speed after four, so neighbours differ in both.
    const float s = (70.0f + 30.0f * static_cast<float>(i % 3)) * f.p;
    const float v = (0.08f + 0.03f * static_cast<float>(i % 4)) * f.h;
    // Fractions of golden-ratio multiples spread the columns without clumping: copies 0, 1 and 2
    // fall at 0.05, 0.668 and 0.286.
    const float spread = kGoldenFraction * fi + 0.05f;
    const float x = (spread - std::floor(spread)) * 0.9f * f.w + std::sin(e / 700 + fi) * 20 * f.p;
    // The travel is the canvas height plus the copy's own size, so `y` runs from `h` towards `-s`
    // and the wrap happens out of sight.
    const float y = f.h - std::fmod(v * e / 1000 + (f.h + s) * fi * 0.37f, f.h + s);
    cover_picture(f.surface, icon, x, y, s, s, 0);
  }
}

}  // namespace

void gift_screen(const Frame& f, const model::Gift& gift, std::uint64_t elapsed) {
  const float e = static_cast<float>(elapsed);
  const float u = f.u;
  fill_gradient(f.surface, draw::rect(0, 0, f.w, f.h), {0, 0}, Rgb{70, 0, 120}, {f.w, f.h}, Rgb{0x0C, 0x00, 0x20});
  if (const auto gifter = f.picture(gift.avatar)) blurred_backdrop(f, {{*gifter, 1}}, drift(f));
  if (const auto icon = f.picture(gift.icon)) rising_copies(f, *icon, e);
  // Over the first 700 ms the avatar grows from 60% to full size and both texts fade in.
  const float k = ease_out(e / 700);
  const std::string_view name = shown_name(gift.user, gift.handle);
  avatar_disc(f, {f.w / 2, 0.4f * f.h, 24 * u * (0.6f + 0.4f * k), {u, kGold, 1}, kAmber, kDeepAmber}, gift.avatar,
              name);
  fit_text(f.surface, FaceKind::Text, kWhite, base::uppercase_unicode(name), 9 * u, k, f.w / 2, 0.76f * f.h,
           0.9f * f.w);
  fit_text(f.surface, FaceKind::Number, kGold, gift.gift_name + " x " + format_score(gift.diamonds), 6 * u, k, f.w / 2,
           0.87f * f.h, 0.9f * f.w);
}

}  // namespace stage_overlay::classic
