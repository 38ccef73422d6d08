// How a gift card is laid out: the battles style (photo, icon and pills
// stacked and centred) and the plain style (the icon with a row or column of
// the photo and the pills beside it).
#include <algorithm>
#include <optional>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/gift_show_parts.hpp"
#include "stage_overlay/options.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

constexpr themes::Rgb kDefaultLeft{0x6f, 0x2d, 0xff};
constexpr themes::Rgb kDefaultRight{0xff, 0x7b, 0x2f};

std::optional<std::string> shown_name(const Card& card) {
  if (!card.options.gifter_name) return std::nullopt;
  return shown(card.element, card.gift.user, card.gift.handle);
}

// Stacks the card from the top down in its own coordinates, with (0, 0) at its upper left corner.
// The card's width is known only when every pill has been measured, so centring comes last.
Placed battles_card(const Card& card, float scale) {
  const bool landscape = card.width > card.height;
  // One hundredth of the surface's width, times the scale; on a surface 1920 wide at scale 1 it is
  // 19.2.
  const float unit = scale * static_cast<float>(card.width) / 100;
  const float icon = tier_of(card.gift.diamonds).battles_icon * unit;
  const float box = 1.3f * icon;
  Placed out;
  out.battles = true;
  out.ring = kWhite;
  if (const auto name = shown_name(card))
    out.pills.push_back(pill(card.element, *name, kWhite, card.theme.gifter, 5 * unit, 80 * unit, false));
  if (card.gift.diamonds > 0) {
    const std::string value = gift_name(card.element, card.gift) + " " + format_score(card.gift.diamonds);
    out.pills.push_back(pill(card.element, value, card.theme.count, card.theme.count, 4 * unit, 90 * unit, true));
  }
  // A radius of zero stands for "no photo" in the rest of the method.
  float radius = 0;
  if (card.options.gifter_photo)
    radius = (landscape ? 12.5f * unit * card.pulse : 0.25f * icon) * card.options.gifter_scale;
  // On a landscape surface the photo gets a band of its own above the icon, a little taller than
  // its diameter. On a portrait one there is no band and the photo sits on the icon's centre. As
  // the radius follows the pulse, the landscape band and all below it shift with it.
  const float band = landscape && radius > 0 ? 1.08f * 2 * radius : 0;
  const float above = band > 0 ? band + 3 * unit : 0;

  out.icon_box = box;
  out.icon_y = above + box / 2;
  // Measured from the icon, not from its larger box. With an icon of 20 units the box is 26 high,
  // but the first pill starts at 13 + 10 + 2 = 25.
  float top = out.icon_y + icon / 2 + 2 * unit;
  float bottom = 0, widest = 0;
  for (Pill& p : out.pills) {
    p.y = top;
    bottom = top + p.h;
    top = bottom + 2 * unit;
    widest = std::max(widest, p.w);
  }
  out.w = std::max({box, band, 2 * radius, widest});
  // Without pills bottom stays 0 and the box alone sets the height.
  out.h = std::max(bottom, box + above);
  out.icon_x = out.w / 2;
  for (Pill& p : out.pills) p.x = (out.w - p.w) / 2;
  out.photo = radius > 0;
  out.photo_r = radius;
  out.photo_x = out.w / 2;
  out.photo_y = landscape ? band / 2 : out.icon_y;
  return out;
}

// One item beside the icon: the photo's square or a pill.
struct Item {
  float w = 0, h = 0;
  // An index into Placed::pills rather than a pointer, because that vector still grows while items
  // are collected.
  std::optional<std::size_t> pill;  // none for the photo
};

// Measures the items first, then lines them up as a row or a column, centred against the icon.
// Unlike the battles card, sizes follow the surface's shorter side.
Placed plain_card(const Card& card, float scale) {
  const float box = scale * static_cast<float>(std::min(card.width, card.height)) * 0.2f;
  const float gifter = card.options.gifter_scale;
  // The gifter scale enters here, so it enlarges the photo, the name and the count pill, but not
  // the icon.
  const float text = 0.11f * box * gifter;
  const float gap_icon = 0.06f * box, gap = 0.03f * box;
  Placed out;
  out.ring = card.side;
  out.icon_box = box;
  std::vector<Item> items;
  if (card.options.gifter_photo) items.push_back({2.5f * text, 2.5f * text, std::nullopt});
  if (const auto name = shown_name(card)) {
    out.pills.push_back(pill(card.element, *name, kWhite, card.side, text, 1.6f * box * gifter, false));
    items.push_back({out.pills.back().w, out.pills.back().h, out.pills.size() - 1});
  }
  // The count pill is added whatever the options say, so items is never empty and the size() - 1
  // below can't wrap around.
  out.pills.push_back(pill(card.element, format_score(card.gift.diamonds), card.theme.count, card.theme.count, text,
                           2 * box, true));
  items.push_back({out.pills.back().w, out.pills.back().h, out.pills.size() - 1});

  // Takes an item's upper left corner. A pill stores it as it is; the photo needs its centre, half
  // of its 2.5 * text square further in.
  const auto place = [&](const Item& item, float x, float y) {
    if (item.pill) {
      out.pills[*item.pill].x = x, out.pills[*item.pill].y = y;
    } else {
      out.photo = true;
      out.photo_x = x + 1.25f * text, out.photo_y = y + 1.25f * text, out.photo_r = 1.25f * text;
    }
  };
  const float spacing = gap * static_cast<float>(items.size() - 1);
  const Place where = card.options.gifter_place;
  if (where == Place::Below || where == Place::Above) {
    // The sum starts with the gaps, so the widths only need adding: three items bring two gaps.
    float row_w = spacing, row_h = 0;
    for (const Item& item : items) row_w += item.w, row_h = std::max(row_h, item.h);
    out.w = std::max(box, row_w);
    out.h = box + gap_icon + row_h;
    // For Above the row starts at 0 and the icon moves below it.
    const float row_top = where == Place::Below ? box + gap_icon : 0;
    float x = (out.w - row_w) / 2;
    for (const Item& item : items) {
      place(item, x, row_top + (row_h - item.h) / 2);
      x += item.w + gap;
    }
    out.icon_x = out.w / 2;
    out.icon_y = where == Place::Below ? box / 2 : row_h + gap_icon + box / 2;
  } else {
    // Left and Right use a column; items narrower than the widest are centred in it.
    float column_w = 0, column_h = spacing;
    for (const Item& item : items) column_w = std::max(column_w, item.w), column_h += item.h;
    out.w = box + gap_icon + column_w;
    out.h = std::max(box, column_h);
    const float left = where == Place::Left ? 0 : box + gap_icon;
    // The shorter of icon and column is centred on the taller, as icon_y is half of the same
    // height.
    float y = (out.h - column_h) / 2;
    for (const Item& item : items) {
      place(item, left + (column_w - item.w) / 2, y);
      y += item.h + gap;
    }
    out.icon_x = where == Place::Left ? column_w + gap_icon + box / 2 : box / 2;
    out.icon_y = out.h / 2;
  }
  return out;
}

}  // namespace

// Clips the text and measures the plate around it; the position is left to the card layouts.
// paint_pill draws with the same face and size, so the text takes the room measured here.
Pill pill(const model::Element& element, std::string_view text, themes::Rgb ink, themes::Rgb edge, float size,
          float max_width, bool gem) {
  Pill p;
  p.size = caption::laddered(size);
  p.gem = gem;
  p.ink = ink, p.edge = edge;
  const draw::Type type{display_face(element), p.size};
  const float gem_room = gem ? 1.1f * p.size : 0;
  // One text size of padding on either side and the gem's room come off the limit: with p.size 20,
  // a gem and a limit of 200, the text gets 200 - 40 - 22 = 138. The floor of one text size keeps
  // the clip width positive when the limit is tiny, and the pill may then exceed it.
  p.text = type.clip(text, std::max(max_width - 2 * p.size - gem_room, p.size));
  p.w = gem_room + type.width(p.text) + 2 * p.size;
  p.h = 2 * p.size;
  return p;
}

// Every show but Battles shares the plain layout.
Placed placed(const Card& card, float scale) {
  return card.options.show == Show::Battles ? battles_card(card, scale) : plain_card(card, scale);
}

// A colour option that is absent or can't be parsed falls back to the default of its side, and a
// gift not marked Right counts as left.
themes::Rgb side_colour(const model::Element& element, const model::Gift& gift) {
  const bool right = gift.side == model::Side::Right;
  const auto text = options::text(element.opts, right ? "rightColor" : "leftColor");
  const auto colour = text ? validate::parse_color(*text) : std::nullopt;
  return colour.value_or(right ? kDefaultRight : kDefaultLeft);
}

}  // namespace stage_overlay::elements::gift_show
