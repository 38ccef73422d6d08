/*
 * Draws the gem and a diamond count with that gem on its left. Both the gem's body and its white
 * highlight are built from the same four crown points, so they line up at any size. The count is
 * laid out leftwards from its right edge, and the width it took is handed back to the caller.
 */
#include <array>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/elements/pieces.hpp"

namespace stage_overlay::elements {
namespace {

// The gem's upper corners, shared by its outline and its crown highlight.
std::array<draw::Point, 4> crown(float cx, float cy, float s) {
  return {{{cx - 0.5f * s, cy - 0.14f * s},
           {cx - 0.26f * s, cy - 0.44f * s},
           {cx + 0.26f * s, cy - 0.44f * s},
           {cx + 0.5f * s, cy - 0.14f * s}}};
}

}  // namespace

void gem(draw::Surface& surface, float cx, float cy, float size) {
  const auto top = crown(cx, cy, size);
  const std::array<draw::Point, 5> outline{top[0], top[1], top[2], top[3], {cx, cy + 0.5f * size}};
  surface.paint(draw::polygon(outline), draw::vgrad(draw::Color::of({0x96, 0xf0, 0xff}),
                                                    draw::Color::of({0x24, 0x8c, 0xff}), cy - 0.44f * size,
                                                    cy + 0.5f * size));
}

void lit_gem(draw::Surface& surface, float cx, float cy, float size) {
  gem(surface, cx, cy, size);
  surface.paint(draw::polygon(crown(cx, cy, size)), draw::Solid{draw::Color::of({255, 255, 255}, 97)});
}

float diamonds(draw::Surface& surface, themes::Rgb colour, double value, float right, float mid, float size) {
  const draw::Type type{number_face(surface.theme()), caption::laddered(size), 1, colour, true};
  const float drawn = surface.text(type, format_score(value), draw::Align::Right, right, mid);
  const float t = 0.62f * size;
  // With size 100, t is 62 and the gem's centre lies 46.5 left of the text; half the gem is 31,
  // which leaves a gap of 15.5. The returned width adds 86.8, so it reaches 9.3 past the gem's
  // left corner.
  const float gx = right - drawn - 0.75f * t;
  lit_gem(surface, gx, mid, t);
  return drawn + 1.4f * t;
}

}  // namespace stage_overlay::elements
