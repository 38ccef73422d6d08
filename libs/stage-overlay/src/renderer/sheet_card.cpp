// The content of a big-gift sheet: the gift picture and the credit card, built
// through the same per-thread caches as the overlay's big-gift element and
// stamped once, still, at full opacity.
#include <cmath>

#include "stage_overlay/big_gift_sheet.hpp"
#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/score.hpp"

namespace stage_overlay {

SheetPlaces sheet_places(std::uint32_t size, double diamonds) {
  // Sized as the big-gift element on a square canvas of the sheet's width with
  // none of its scale options; the sheet's lower square holds the card.
  model::Gift gift;
  gift.diamonds = diamonds;
  const elements::BigGiftSizes sizes = elements::big_gift_sizes(model::Element{}, gift, size, size);
  const float s = static_cast<float>(size);
  SheetPlaces at;
  at.picture = sizes.picture;
  at.card_w = sizes.credit_w;
  at.card_h = sizes.credit_h;
  at.picture_x = at.picture_y = at.card_x = s / 2;
  // Just below where the picture's bottom would be, but held up by a bottom
  // margin; fmin keeps the first distance should the margin not be a number.
  at.card_y = s + std::fmin(s / 2 + 0.44f * at.picture, s - 0.62f * at.card_h - 0.03f * s);
  return at;
}

void sheet_card(draw::Surface& sheet, const model::Element& element, const FrameInputs& inputs) {
  if (!inputs.battle || !inputs.battle->last_gift) return;
  const model::Gift& gift = *inputs.battle->last_gift;
  const SheetPlaces at = sheet_places(sheet.width(), gift.diamonds);
  const themes::Theme& theme = sheet.theme();

  elements::picture_built(theme, inputs.pictures, gift, at.picture);
  elements::stamp(elements::PICTURE, sheet, at.picture_x, at.picture_y, 1, 1);

  elements::credit_built(theme, element, inputs, gift, elements::team_color(element, gift.side), at.card_w, at.card_h);
  elements::stamp(elements::CREDIT, sheet, at.card_x, at.card_y, 1, 1);
}

}  // namespace stage_overlay
