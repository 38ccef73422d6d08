// The gift popup's strip: its still base and its moving parts.
#include "stage_overlay/elements/gift_strip.hpp"

#include <algorithm>
#include <cmath>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/frame.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements {
namespace {

constexpr float kChipShare = 0.4f;  // an enlarged chip's most of the strip's width

float number_width(const themes::Theme& theme, const std::string& text, float size) {
  return draw::Type{number_face(theme), caption::laddered(size), 1, kWhite, true}.width(text);
}

}  // namespace

// How far content must keep from the strip's ends so that slanted, cut or rounded corners do not
// clip it. A slanted 600 x 100 strip gives 35.
float shape_inset(const draw::Surface& surface, float w, float h, float radius) {
  switch (surface.theme().shape) {
    case themes::Shape::Slant: return std::min(0.35f * h, 0.1f * w);
    case themes::Shape::Chamfer: return std::max(0.28f * std::min(w, h), surface.snapped_radius(radius));
    case themes::Shape::Round: break;
  }
  return 0.3f * surface.snapped_radius(radius);
}

// Computes all positions for one moment of the popup's life. The avatar does not depend on `age`,
// which is what lets the base be cached; the chip, bubble and text do.
StripLayout strip_layout(const draw::Surface& surface, const model::Element& element, draw::Rect box,
                         const model::Gift& gift, double age) {
  const auto [x, y, w, h] = box;
  const float inset = shape_inset(surface, w, h, 0.5f * h);
  const float mid = y + h / 2;
  const float pic = option_scale(element, "picScale");
  StripLayout at;
  at.avatar = {x + inset / 2 + 0.5f * h, mid, std::min(pic * 0.4f * h, 0.46f * h)};
  // The text runs 60 ms and the chip 120 ms behind the popup's own entrance, so the parts arrive
  // one after another.
  at.text_alpha = motion::entrance(age - 60);
  const float chip_in = motion::entrance(age - 120);

  const float normal = 0.62f * h;
  // An enlarged chip stops at the strip's height: in a strip 100 high, scale 3 asks for 186 and
  // gets 100.
  float chip = std::min(option_scale(element, "pointsScale") * normal, std::max(h, normal));
  const std::string worth = format_score(gift.diamonds);
  float number = 0.92f * chip;
  float worth_w = number_width(surface.theme(), worth, number);
  // Reads the current chip, number and width, so all three must be updated together before the
  // next call.
  const auto chip_width = [&] { return 0.7f * chip + 0.62f * number * 1.4f + worth_w; };
  if (chip > normal && chip_width() > kChipShare * w) {
    // Shrinks in proportion but not below the normal size. In a strip 600 wide the limit is 240,
    // so a chip 100 high and 300 wide becomes 80 high.
    chip = std::max(w * chip * kChipShare / chip_width(), normal);
    number = 0.92f * chip;
    worth_w = number_width(surface.theme(), worth, number);
  }
  const float cw = chip_width();
  // Leaves the same gap at the right as above and below the chip, and slides in from 0.6 h further
  // right.
  const float cx0 = x + w - inset / 2 - cw - (h - chip) / 2 + 0.6f * h * (1 - chip_in);
  at.chip = {cx0, mid - chip / 2, cw, chip};
  at.number_size = number;

  const float ri = std::min(pic * 0.34f * h, std::max(0.5f * h, 0.34f * h));
  // Placed from the chip's left edge, so the bubble slides in with it and makes way for a wider
  // number.
  at.bubble = {cx0 - ri - 0.1f * h, mid, ri};
  at.text_x = x + inset / 2 + 1.02f * h + 0.4f * h * (1 - at.text_alpha);
  // The text's room ends short of the bubble, so it changes while the parts move.
  at.room = (at.bubble.cx - ri) - at.text_x - 0.15f * h;
  return at;
}

void gift_strip_base(draw::Surface& surface, const model::Element& element, draw::Rect box,
                     const FrameInputs& inputs, const model::Gift& gift) {
  surface.panel(box.x, box.y, box.w, box.h, 0.5f * box.h);
  // Age 0 will do here, because just the avatar is taken from the layout.
  const StripLayout at = strip_layout(surface, element, box, gift, 0);
  avatar(surface, inputs, gift.avatar, at.avatar, team_color(element, gift.side));
}

void gift_strip_parts(draw::Surface& surface, const model::Element& element, draw::Rect box,
                      const FrameInputs& inputs, const model::Gift& gift, std::string_view name, double age) {
  const themes::Theme& theme = surface.theme();
  const StripLayout at = strip_layout(surface, element, box, gift, age);
  const themes::Rgb colour = team_color(element, gift.side);
  const float mid = box.y + box.h / 2;
  const auto [cx0, top, cw, chip] = at.chip;
  // A bare theme has no plate behind the number, which is why the number below takes the ink
  // colour instead of white.
  if (!theme.bare) surface.paint(surface.shape(cx0, top, cw, chip, chip / 2), surface.side_fill(colour, top, top + chip));
  if (theme.gloss)
    surface.paint(draw::rrect(cx0 + 0.3f * chip, mid - 0.44f * chip, cw - 0.6f * chip, 0.42f * chip, 0.21f * chip),
                  draw::vgrad(white(77), white(5), top, mid));
  diamonds(surface, theme.bare ? theme.ink : kWhite, gift.diamonds, cx0 + cw - 0.36f * chip, mid, at.number_size);

  const auto [bx, by, ri] = at.bubble;
  surface.paint(draw::circle(bx, by, ri), surface.side_fill(colour, by - ri, by + ri));
  // The inner disc leaves a coloured rim of 14% of the radius; the icon or gem goes on top.
  const float rin = 0.86f * ri;
  surface.paint(draw::circle(bx, by, rin), surface.body(by - rin, by + rin, 1));
  const auto icon = gift.icon.empty() || !inputs.pictures ? std::nullopt : inputs.pictures(gift.icon);
  if (icon)
    surface.image_circle(*icon, bx, by, 0.92f * rin);
  else
    lit_gem(surface, bx, by + 0.05f * rin, 1.15f * rin);

  draw::Type type{display_face(element), text_size(element, 0.44f, box.h), at.text_alpha, text_color(element)};
  // The name gets at most half the room, and "sent" gets what it leaves: with room 300 and a name
  // 90 wide, 210 remain.
  const float drawn = surface.text(type, type.clip(name, 0.5f * at.room), draw::Align::Left, at.text_x, mid);
  type.alpha = 0.72f * at.text_alpha;
  const std::string sent = " sent " + gift_name(element, gift);
  surface.text(type, type.clip(sent, at.room - drawn), draw::Align::Left, at.text_x + drawn, mid);
}

}  // namespace stage_overlay::elements
