#pragma once
// One light strip: a solid rectangle of one display edge.
#include <cstdint>

namespace rim_paint {

// The numeric value is also the order of a display's strips among its windows.
enum class Edge : std::uint8_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };

struct Strip {
  std::int32_t x = 0;  // top-left corner in desktop pixels, y downward
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t red = 0;  // sRGB after brightness
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  Edge edge = Edge::Top;
  friend bool operator==(const Strip&, const Strip&) = default;
};

}  // namespace rim_paint
