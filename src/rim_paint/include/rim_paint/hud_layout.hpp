#pragma once
// Where the rim light panel's five controls lie in its bitmap, for one scale
// factor, and which control a point hits.
#include <array>
#include <cstdint>

namespace rim_paint {

// Control codes, shared by the layout, the panel's hover and drag state, the
// painter and the panel's edits.
inline constexpr std::uint8_t kToggle = 0;
inline constexpr std::uint8_t kBrightness = 1;
inline constexpr std::uint8_t kKelvin = 2;
inline constexpr std::uint8_t kThickness = 3;
inline constexpr std::uint8_t kClose = 4;
inline constexpr std::uint8_t kNone = 255;

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct HudRow {
  Rect hit;    // catches the mouse for this slider
  Rect icon;   // 16 x 16 points
  Rect track;  // 70 x 4 points
  std::uint8_t kind = kNone;
};

// Rectangles in pixels of the bitmap (origin top left, y downward).
struct HudLayout {
  std::array<HudRow, 3> rows;
  double scale = 1.0;
  Rect toggle;
  Rect close;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // The layout at `scale`; a scale that is not finite and positive counts as 1.
  static HudLayout make(double scale);
  // The control code under (x, y), kNone for none.
  std::uint8_t hit(double x, double y) const;
};

}  // namespace rim_paint
