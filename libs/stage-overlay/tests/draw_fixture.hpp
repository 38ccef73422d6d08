#pragma once
// A small picture to draw on, with a theme that tests can adjust.
#include <cstdint>
#include <vector>

#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::draw::testing {

struct Canvas {
  Canvas(std::uint32_t w, std::uint32_t h, const themes::Theme& t)
      : width(w), height(h), theme(t), pixels(std::size_t{w} * h * 4), surface(pixels, w, h, theme) {}
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &pixels[(std::size_t{y} * width + x) * 4]; }

  std::uint32_t width, height;
  themes::Theme theme;
  std::vector<std::uint8_t> pixels;
  Surface surface;
};

inline themes::Theme theme_named(std::string_view id) { return *themes::theme_by_id(id); }

// Paints the whole surface in the dark blue that the element goldens are drawn on.
inline void ground(Surface& s) {
  s.paint(rect(0, 0, static_cast<float>(s.width()), static_cast<float>(s.height())),
          Solid{Color{0.16f, 0.18f, 0.24f, 1}}, false);
}

}  // namespace stage_overlay::draw::testing
