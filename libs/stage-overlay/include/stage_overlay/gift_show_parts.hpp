#pragma once
// The pieces a gift show frame is made of: the diamond tiers, the per-gift
// random numbers, the timing of each show, where cards go, how a card is laid
// out and how it is painted. Everything is a pure function of its arguments.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/gift_show.hpp"

namespace stage_overlay::elements::gift_show {

// What a gift's worth in diamonds gives it.
struct Tier {
  double lifetime_ms = 3000;
  float scale = 0.5f;
  float battles_icon = 15;  // the icon's side in the battles show, in units
};
Tier tier_of(double diamonds);

// Two numbers in 0..1 that stay the same for a gift in every frame.
struct Randoms {
  float r1 = 0, r2 = 0;
};
Randoms randoms(const model::Gift& gift);
// The three numbers in 0..1 of firework particle `index` of the first or second burst.
struct ParticleRandoms {
  float h0 = 0, h1 = 0, h2 = 0;
};
ParticleRandoms particle(const model::Gift& gift, int index, bool second_burst);

// An under-damped step from 0.3 that overshoots and settles at 1; `t_ms` from its start.
float spring(double t_ms);

// A card's opacity (may exceed 0..1 before clamping by the painter) and its
// animation scale, at `age_ms` of a lifetime.
struct Look {
  float opacity = 0;
  float scale = 1;
};
Look look(Show show, double age_ms, double lifetime_ms, float tier_scale, bool landscape);

// The center show's grid of cells.
struct Grid {
  std::size_t columns = 1, rows = 1;
  float cell_w = 0, cell_h = 0;
};
Grid grid(std::size_t count, std::uint32_t width, std::uint32_t height);

// Where one card is centred on a width × height surface.
struct Placement {
  Show show = Show::None;
  std::size_t index = 0;  // in the frame's drawing order
  double age_ms = 0;
  float tier_scale = 1;
  float scale = 1;                       // the animation scale
  float card_w = 0, card_h = 0;          // the card's final size
};
draw::Point centre(const Placement& p, const model::Gift& gift, const Grid& grid, std::uint32_t width,
                   std::uint32_t height);
// The card's top-left corner: its centre less half its size, kept on the surface.
draw::Point clamped_corner(draw::Point centre, float w, float h, std::uint32_t width, std::uint32_t height);

// One line of text on a rounded plate.
struct Pill {
  std::string text;  // already cut to fit
  float x = 0, y = 0;
  float w = 0, h = 0;
  float size = 0;  // the text size
  bool gem = false;
  themes::Rgb ink, edge;
};
// Measures a pill in the element's face: the size snapped down to the text
// size ladder, the text cut to the room `max_width` leaves.
Pill pill(const model::Element& element, std::string_view text, themes::Rgb ink, themes::Rgb edge, float size,
          float max_width, bool gem);

// What a card is laid out from.
struct Card {
  const model::Element& element;
  const Opts& options;
  const model::Gift& gift;
  const themes::Theme& theme;
  std::uint32_t width = 0, height = 0;  // the surface
  float pulse = 1;
  themes::Rgb side;  // the gift's side colour
};

// One laid-out card; positions are relative to its top-left corner.
struct Placed {
  std::vector<Pill> pills;  // in drawing order
  bool photo = false;
  float photo_x = 0, photo_y = 0, photo_r = 0;
  float w = 0, h = 0;
  float icon_x = 0, icon_y = 0, icon_box = 0;
  bool battles = false;
  themes::Rgb ring;
};
Placed placed(const Card& card, float scale);

// The card painted with its top-left corner at (x, y).
void paint(draw::Surface& surface, const FrameInputs& inputs, const Card& card, const Placed& placed, float x,
           float y);
// The "3d" icon's shading in place on a square premultiplied pixmap of
// `side` rows: row r's colour channels times 1 − 0.38·r / side.
void shade_rows(std::span<std::uint8_t> pixels, std::uint32_t side);
// The same pixels with colour channels 0 and alpha kept.
std::vector<std::uint8_t> silhouette_of(std::span<const std::uint8_t> pixels);

// The side colour of a gift: "rightColor" for the right side, else "leftColor".
themes::Rgb side_colour(const model::Element& element, const model::Gift& gift);

// The fireworks rocket while it rises, then its two bursts, at the burst point.
void fireworks(draw::Surface& surface, const model::Gift& gift, double age_ms, draw::Point burst, themes::Rgb colour,
               std::uint32_t width, std::uint32_t height);

}  // namespace stage_overlay::elements::gift_show
