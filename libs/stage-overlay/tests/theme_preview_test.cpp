// The theme picker's preview: the right layout for the picture's shape, an
// opaque result, the backdrop where the overlay draws nothing, and one PNG
// per built-in theme for a person to look at.
#include "stage_overlay/theme_preview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "overlay_fixture.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay::themes {
namespace {

// The preview and the comparison render both take this one moment, so anything drawn from the
// clock agrees and pixels can be compared byte for byte.
constexpr std::uint64_t kNow = testing::kClock;

// Index 3 is the first alpha byte of the four-byte pixels. An empty buffer also passes, so callers
// check first that a preview exists.
bool all_opaque(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 255) return false;
  return true;
}

// The overlay alone, drawn the way the preview draws it, for comparison.
std::vector<std::uint8_t> overlay_only(const model::OverlayLayout& base, std::string_view id, std::uint32_t w,
                                       std::uint32_t h) {
  // Works on a copy, as the theme and canvas size are overwritten and the caller's layout is only
  // borrowed.
  model::OverlayLayout layout = base;
  EXPECT_TRUE(apply_theme(layout, id));
  layout.canvas.w = w, layout.canvas.h = h;
  model::BattleState battle = model::BattleState::sample(kNow);
  // The gift has to read as it does in the preview; other text would change opaque pixels and
  // break the exact match.
  battle.last_gift->gift_name = "Rose";
  battle.last_gift->diamonds = 299;
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
  EXPECT_TRUE(render(layout, battle, kNow, pixels));
  return pixels;
}

class ThemePreview : public testing::FreshCaches {};

TEST_F(ThemePreview, PortraitUsesTheCameraLayoutAndLandscapeTheMonitorLayout) {
  const auto settings = model::default_settings();
  struct Case {
    std::uint32_t w, h;
    const model::OverlayLayout& layout;
  };
  for (const Case& c : {Case{1080, 1920, settings.camera.layout}, Case{1920, 1080, settings.monitor.layout}}) {
    const auto preview = theme_preview("neon", c.w, c.h, kNow, std::nullopt);
    ASSERT_TRUE(preview) << c.w;
    // The loop below walks the preview by the overlay's length, so a shorter preview would be read
    // past its end.
    ASSERT_EQ(preview->size(), std::size_t{c.w} * c.h * 4);
    EXPECT_TRUE(all_opaque(*preview)) << c.w;
    // Where the overlay is opaque the preview shows exactly the overlay.
    const auto overlay = overlay_only(c.layout, "neon", c.w, c.h);
    // Translucent pixels are left out, since there the backdrop shows through and the bytes
    // rightly differ. A pixel counts as the same only when its four bytes match.
    std::size_t opaque = 0, same = 0;
    for (std::size_t i = 0; i < overlay.size(); i += 4)
      if (overlay[i + 3] == 255) {
        ++opaque;
        same += std::equal(overlay.begin() + i, overlay.begin() + i + 4, preview->begin() + i);
      }
    // Without this floor an overlay that drew nothing would pass, with 0 equal to 0.
    EXPECT_GT(opaque, 1000u) << c.w;
    EXPECT_EQ(same, opaque) << c.w;
  }
}

TEST_F(ThemePreview, TheBackdropFillsWhatTheOverlayLeavesEmpty) {
  constexpr std::uint32_t w = 1080, h = 1920;
  const auto preview = theme_preview("glass", w, h, kNow, std::nullopt);
  ASSERT_TRUE(preview);
  const auto overlay = overlay_only(model::default_settings().camera.layout, "glass", w, h);
  int checked = 0;
  for (const auto& [x, y] : {std::pair{540u, 960u}, {5u, 1700u}, {1000u, 1100u}, {300u, 700u}, {0u, 1919u}}) {
    const std::size_t i = (std::size_t{y} * w + x) * 4;
    // Even a faint overlay pixel would mix with the backdrop, so only points with alpha 0 can be
    // held to the formula.
    if (overlay[i + 3] != 0) continue;
    ++checked;
    // The backdrop's formula, written out independently.
    const double u = double(x) / w, v = double(y) / h;
    // At the centre (540, 960) u and v are 0.5, so q is 1, a about 0.175 and b about 0.543; red is
    // then 1.75 + 65.1 - 12.5 + 70, about 124.4.
    const double q = 1 - 0.9 * std::hypot(u - 0.5, v - 0.5);
    const double a = std::max(1 - std::hypot(u - 0.85, v - 0.85) / 0.6, 0.0);
    const double b = std::max(1 - std::hypot(u - 0.25, v - 0.3) / 0.7, 0.0);
    const double want[3] = {(10 * a + 120 * b - 25 * v + 70) * q, (60 * a + 92 * b - 22 * v + 62) * q,
                            (110 * a + 60 * b - 18 * v + 66) * q};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR((*preview)[i + c], std::clamp(want[c], 0.0, 255.0), 1.0) << x << "," << y;
    EXPECT_EQ((*preview)[i + 3], 255);
  }
  // Keeps the skipping above from emptying the test: at least three of the five points must have
  // been compared.
  EXPECT_GE(checked, 3);
}

TEST_F(ThemePreview, UnknownIdsGiveNothingAndATintChangesThePicture) {
  EXPECT_FALSE(theme_preview("nope", 270, 480, kNow, std::nullopt));
  EXPECT_FALSE(theme_preview("Glass", 270, 480, kNow, std::nullopt));
  const auto plain = theme_preview("rave", 270, 480, kNow, std::nullopt);
  const auto tinted = theme_preview("rave", 270, 480, kNow, "#22CC44");
  // A tint without its hash is ignored, not refused: the picture still comes, equal to the plain
  // one.
  const auto unreadable = theme_preview("rave", 270, 480, kNow, "22CC44");
  ASSERT_TRUE(plain && tinted && unreadable);
  EXPECT_NE(*plain, *tinted);
  EXPECT_EQ(*plain, *unreadable);
}

TEST_F(ThemePreview, EveryThemeIsWrittenForAPersonToLookAt) {
  const auto folder = testing::output_folder("theme-previews");
  for (const ThemeName& theme : theme_list())
    for (const auto& [w, h] : {std::pair{360u, 640u}, {640u, 360u}}) {
      const auto preview = theme_preview(theme.id, w, h, kNow, std::nullopt);
      ASSERT_TRUE(preview) << theme.id;
      EXPECT_TRUE(all_opaque(*preview)) << theme.id;
      // The size is part of the name, as in glass-360x640.png, so a theme's two shapes do not
      // overwrite each other.
      testing::write_png(folder / (std::string(theme.id) + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png"),
                         w, h, *preview);
    }
}

}  // namespace
}  // namespace stage_overlay::themes
