/*
 * Renders a design onto a transparent canvas with the overlay's own drawing code, then turns the
 * pixels into a PNG data URL.
 */
#include "powers/card.hpp"

#include <algorithm>

#include "base/base64.hpp"
#include "picture_decode/png_rgba.hpp"
#include "stage_overlay/power.hpp"

namespace powers {
namespace {

constexpr std::uint32_t kSide = 256;

}  // namespace

std::vector<DesignName> power_designs() {
  std::vector<DesignName> names;
  for (const auto& design : stage_overlay::power::DESIGNS)
    names.push_back({std::string(design.id), std::string(design.name)});
  return names;
}

std::optional<std::string> power_card(const std::string& design) {
  if (!stage_overlay::power::design(design)) return std::nullopt;
  std::vector<std::uint8_t> canvas(std::size_t{kSide} * kSide * 4, 0);
  const stage_overlay::power::Card card{.design = design,
                                        .x = 0.5f,
                                        .y = 0.5f,
                                        .start = 0,
                                        .duration = 4000,
                                        .size = 0.7f,
                                        .entry = stage_overlay::power::Entry::None};
  // Time 2000 is halfway through the 4000 ms duration.
  stage_overlay::power::draw(canvas, kSide, kSide, card, 2000);
  // Must come before encoding: PNG stores straight alpha, while the canvas is premultiplied.
  unpremultiply(canvas);
  const auto png = picture_decode::png::encode(kSide, kSide, canvas);
  if (!png) return std::nullopt;
  return "data:image/png;base64," + base::base64_encode(*png);
}

void unpremultiply(std::span<std::uint8_t> rgba) {
  // The bound leaves a trailing incomplete pixel untouched.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
    // clamp catches colours above their alpha, which would exceed 255.
    for (std::size_t c = i; c < i + 3; ++c)
      rgba[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (rgba[c] * 255u + a / 2) / a));
  }
}

}  // namespace powers
