// Painting one laid-out gift card: its glow, its icon (flat, or with the
// "3d" shading, silhouette and floor shadow), its pills and the photo.
#include <algorithm>
#include <cmath>

#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/elements/pieces.hpp"
#include "stage_overlay/gift_show_parts.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

// An empty result makes flat_icon draw a gem instead.
std::optional<draw::Image> icon_picture(const FrameInputs& inputs, const model::Gift& gift) {
  if (gift.icon.empty() || !inputs.pictures) return std::nullopt;
  return inputs.pictures(gift.icon);
}

// The picture fitted into a square of `side` centred on (cx, cy), or a gem.
void flat_icon(draw::Surface& surface, const std::optional<draw::Image>& picture, float cx, float cy, float side) {
  if (picture)
    surface.image_fit(*picture, cx - side / 2, cy - side / 2, side, side);
  else
    gem(surface, cx, cy, side);
}

// Paints the icon into a square pixmap of its own, since the shading and the silhouette need its
// pixels. The layers then go down from back to front: floor shadow, offset silhouette, shaded
// icon.
void depth_icon(draw::Surface& surface, const std::optional<draw::Image>& picture, float cx, float cy, float box) {
  const auto side = static_cast<std::uint32_t>(std::max(std::ceil(box), 1.0f));
  // Zeroed pixels are fully transparent, so what the icon leaves uncovered stays clear in both
  // layers.
  std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
  {
    // This surface writes into pixels, and the inner block ends its life before the buffer is read
    // and moved away.
    draw::Surface icon(pixels, side, side, surface.theme(), 0, surface.unit());
    const float middle = static_cast<float>(side) / 2;
    flat_icon(icon, picture, middle, middle, 0.9f * box);
  }
  shade_rows(pixels, side);
  // The silhouette must be taken before the next line moves the pixels out.
  auto shadow = draw::Image::from_premultiplied(side, side, silhouette_of(pixels));
  auto shaded = draw::Image::from_premultiplied(side, side, std::move(pixels));
  // If either image can't be made, the icon is left out along with its floor shadow.
  if (!shadow || !shaded) return;
  floor_shadow(surface, cx, cy + 0.48f * box, 0.42f * box, 0.5f);
  const float s = static_cast<float>(side);
  const float left = cx - s / 2, top = cy - s / 2;
  // Shifted right and down by a twentieth of the box, so a dark edge shows from behind the icon.
  surface.layer(*shadow, {left + 0.05f * box, top + 0.05f * box, s, s}, 0.45f, 1);
  surface.layer(*shaded, {left, top, s, s}, 1, 1);
}

// x and y are the card's corner on the surface, and p.x and p.y the pill's offset within the card.
void paint_pill(draw::Surface& surface, const model::Element& element, const Pill& p, float x, float y, bool depth) {
  const float left = x + p.x, top = y + p.y, middle = top + p.h / 2;
  if (depth)
    surface.paint(draw::rrect(left + 0.12f * p.h, top + 0.12f * p.h, p.w, p.h, p.h / 2),
                  draw::Solid{draw::Color::of({0, 0, 0}, 128)});
  const draw::MaybePath plate = draw::rrect(left, top, p.w, p.h, p.h / 2);
  surface.paint(plate, draw::Solid{draw::Color::of(surface.theme().plate, 224)});
  surface.stroke(plate, draw::Solid{draw::Color::of(p.edge, 230)}, std::max(1.0f, 0.07f * p.size));
  const draw::Type type{display_face(element), p.size, 1, p.ink};
  // The text starts one text size in, and the gem, 0.8 wide, is centred 1.6 plus the text's width
  // from the left edge. It thus begins 0.2 after the text and leaves 1.1 text sizes up to the
  // edge, out of the width reckoned in pill().
  const float text_w = surface.text_in(type, p.text, draw::Align::Left, std::nullopt, left + p.size, middle);
  if (p.gem) lit_gem(surface, left + 1.6f * p.size + text_w, middle, 0.8f * p.size);
}

}  // namespace

// Darkens the picture evenly from top to bottom: with side 100, row 0 keeps its colour and row 50
// is multiplied by 0.81. Alpha stays as it is, and as the factor never exceeds 1, premultiplied
// colours stay within their alpha.
void shade_rows(std::span<std::uint8_t> pixels, std::uint32_t side) {
  const std::size_t row_bytes = std::size_t{side} * 4;
  for (std::uint32_t r = 0; r < side; ++r) {
    const double factor = 1 - 0.38 * r / side;
    for (std::size_t i = r * row_bytes; i < (r + 1) * row_bytes; i += 4)
      for (std::size_t c = 0; c < 3; ++c)
        pixels[i + c] = static_cast<std::uint8_t>(std::clamp(pixels[i + c] * factor, 0.0, 255.0));
  }
}

// Copies only the alpha bytes, every fourth from index 3; with colour at zero this is
// premultiplied black in the picture's shape.
std::vector<std::uint8_t> silhouette_of(std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> dark(pixels.size(), 0);
  for (std::size_t i = 3; i < pixels.size(); i += 4) dark[i] = pixels[i];
  return dark;
}

// Later parts cover earlier ones: the glow, the icon, the pills, then the photo. A gift with its
// clip flag set loses the glow and the icon, but its pills and photo are still painted at their
// usual places.
void paint(draw::Surface& surface, const FrameInputs& inputs, const Card& card, const Placed& placed, float x,
           float y) {
  const float cx = x + placed.icon_x, cy = y + placed.icon_y, box = placed.icon_box;
  if (placed.battles && !card.gift.clip) surface.glow(card.theme.gifter, cx, cy, 0.6f * box, 0.7f);
  if (!card.gift.clip) {
    const auto picture = icon_picture(inputs, card.gift);
    if (card.options.depth)
      depth_icon(surface, picture, cx, cy, box);
    else
      flat_icon(surface, picture, cx, cy, 0.9f * box);
  }
  for (const Pill& p : placed.pills) paint_pill(surface, card.element, p, x, y, card.options.depth);
  if (placed.photo)
    avatar(surface, inputs, card.gift.avatar, {x + placed.photo_x, y + placed.photo_y, placed.photo_r}, placed.ring);
}

}  // namespace stage_overlay::elements::gift_show
