#pragma once
// The drawing pieces the classic screens share: initials, cards, avatar
// discs, the MVP badge and the portrait.
#include <string>
#include <string_view>

#include "paint.hpp"

namespace stage_overlay::classic {

// The name shown for a team, supporter or gifter: `name` unless it is only
// white space, else `handle` as it is.
std::string_view shown_name(const std::string& name, const std::string& handle);
// The first letter or digit, upper-cased (possibly several characters); "?"
// when there is none.
std::string initials(std::string_view text);

struct Border {
  float width = 0;
  Rgb rgb = kWhite;
  float alpha = 1;
};
// A black rounded rectangle at `fill_alpha`, with its border inset by half
// its width.
void card(draw::Surface& s, draw::Rect box, float radius, Border border, float fill_alpha);

struct Disc {
  float cx = 0, cy = 0, r = 0;
  Border ring;
  Rgb first = kIndigo, second = kPurple;  // the placeholder gradient
};
// The picture in a circle, or the placeholder gradient with the initials.
void avatar_disc(const Frame& f, const Disc& disc, std::string_view picture, std::string_view name);

struct Badge {
  Rgb rgb = kGold;
  float size = 0, margin_x = 0, margin_y = 0, alpha = 1;
  float cx = 0, cy = 0;
};
// "MVP" on a pill running from gold to the badge colour.
void mvp_badge(draw::Surface& s, const Badge& badge);

// The picture covering the rectangle, or the placeholder with initials, in a
// gold border.
void portrait(const Frame& f, draw::Rect box, std::string_view picture, std::string_view name);

}  // namespace stage_overlay::classic
