#pragma once
// Caption drawing: lines of glitch text fitted into boxes on a caller's
// premultiplied RGBA buffer, a rounded backdrop and a soft elliptical haze.
// Live captions and show cards decide the layout; this measures, fits, cuts
// and paints. A buffer that is not width·height·4 bytes is left untouched.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::caption {

struct Box {
  std::uint32_t x = 0, y = 0, w = 0, h = 0;
};

struct Line {
  Box box;
  std::string text;
};

struct Style {
  std::uint64_t glitch_start = 0;  // microseconds
  std::uint64_t now = 0;
  themes::Rgb text;
  themes::Rgb split_a;
  themes::Rgb split_b;
  bool show_all = false;  // characters the reveal has not reached show plainly
};

// Red in the low byte, then green, blue, and alpha in the top byte.
using Rgba = std::uint32_t;

// A positive finite size snapped down to the ladder 8·1.125^k; others as they are.
float laddered(float size);

// The face for a font name: the text face (the system face, else built-in
// face 0) for "", face 1 for "Bebas Neue", face 0 for any other name.
const draw::Face& face_for(std::string_view font);

// The size and text a line is drawn with: 0.8 of the box height, laddered,
// shrunk to the box width down to 55 %, then cut to the width.
struct Fitted {
  float size = 0;
  std::string text;
};
Fitted fit(std::string_view text, Box box, const draw::Face& face);

float text_width_in(std::string_view text, std::string_view font, float size);

void draw_line_in(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box box,
                  std::string_view text, const Style& style, std::uint32_t seed, std::string_view font);

// The backdrop (a rounded box, corner min(w, h)/6, its alpha times the fade)
// and the lines, in the text face, seeded by their positions.
void draw(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box backdrop,
          std::span<const Line> lines, float fade, Rgba backdrop_colour, const Style& style);

// An elliptical shade touching the box edges: the colour at its alpha times
// the fade in the centre, three quarters of that half way, none at the edge.
void haze(std::span<std::uint8_t> buffer, std::uint32_t width, std::uint32_t height, Box box, Rgba colour,
          float fade);

// One line, centred on the box's integer centre.
void line(draw::Surface& surface, Box box, std::string_view text, const Style& style, double seed, float fade,
          const draw::Face& face);

}  // namespace stage_overlay::caption
