// The theme picker's preview picture.
#include "stage_overlay/theme_preview.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage_overlay/render.hpp"

namespace stage_overlay::themes {
namespace {

// Measured in fractions of the picture, so on a canvas that is not square the glows stretch with
// it.
double distance(double u, double v, double cu, double cv) { return std::hypot(u - cu, v - cv); }

// Clamping comes before the cast because converting a double outside the byte's range is
// undefined.
std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); }

// Each channel: overlay + backdrop × (255 − overlay alpha) / 255, then opaque.
void fill_backdrop(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height) {
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = pixels.data() + (std::size_t{y} * width + x) * 4;
      const Rgb back = backdrop(x, y, width, height);
      // The overlay's colour counts as already multiplied by its alpha, so only the backdrop is
      // scaled. Overlay 100 at alpha 128 over backdrop 80 gives 100 + 80 × 127 / 255 = 139.
      const unsigned clear = 255u - p[3];
      const std::uint8_t under[3] = {back.r, back.g, back.b};
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, p[c] + under[c] * clear / 255u));
      p[3] = 255;
    }
}

}  // namespace

Rgb backdrop(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  const double u = static_cast<double>(x) / width;
  const double v = static_cast<double>(y) / height;
  // q darkens towards the corners, while a and b are two glows that reach zero at distances 0.6
  // and 0.7. At the centre q is 1, a about 0.175 and b about 0.543, so red is 1.75 + 65.1 − 12.5 +
  // 70, stored as 124.
  const double q = 1 - 0.9 * distance(u, v, 0.5, 0.5);
  const double a = std::max(1 - distance(u, v, 0.85, 0.85) / 0.6, 0.0);
  const double b = std::max(1 - distance(u, v, 0.25, 0.3) / 0.7, 0.0);
  return {channel((10 * a + 120 * b - 25 * v + 70) * q), channel((60 * a + 92 * b - 22 * v + 62) * q),
          channel((110 * a + 60 * b - 18 * v + 66) * q)};
}

// Returns nothing for an unknown theme id or a size that render refuses. A tint that does not
// parse is ignored and the plain theme is shown.
std::optional<std::vector<std::uint8_t>> theme_preview(std::string_view id, std::uint32_t width,
                                                        std::uint32_t height, std::uint64_t now_ms,
                                                        std::optional<std::string_view> tint) {
  const model::StageSettings settings = model::default_settings();
  // A square picture takes the monitor layout.
  model::OverlayLayout layout = width < height ? settings.camera.layout : settings.monitor.layout;
  if (!apply_theme(layout, id)) return std::nullopt;
  if (tint && parse_hex(*tint)) layout.extra.set("tint", std::string(*tint));
  layout.canvas.w = width;
  layout.canvas.h = height;

  model::BattleState battle = model::BattleState::sample(now_ms);
  if (battle.last_gift) {
    battle.last_gift->gift_name = "Rose";
    battle.last_gift->diamonds = 299;
  }
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  if (!render(layout, battle, now_ms, pixels)) return std::nullopt;
  // Must follow render: it reads the overlay's alpha and then overwrites it with 255.
  fill_backdrop(pixels, width, height);
  return pixels;
}

}  // namespace stage_overlay::themes
