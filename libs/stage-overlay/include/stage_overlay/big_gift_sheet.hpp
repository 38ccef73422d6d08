#pragma once
// The still sheet of a big gift that the stage renderer shows as a texture in
// its 3-D battle scene: the gift's picture in the upper square, the gifter's
// credit card below it in the lower square, drawn once without any motion.
#include <cstdint>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay {

// Where the picture and the card of a sheet `size` pixels wide go, for a gift
// of `diamonds`. The picture is sized like the overlay's own big-gift picture,
// so a gift's 3-D size and its sheet picture agree; the element's "picScale"
// and "textScale" play no part.
struct SheetPlaces {
  float picture = 1;  // the picture's side
  float card_w = 0;
  float card_h = 0;
  float picture_x = 0, picture_y = 0;  // centres
  float card_x = 0, card_y = 0;
};
SheetPlaces sheet_places(std::uint32_t size, double diamonds);

// Draws the battle's last gift and its gifter's card onto `sheet` (size wide,
// 2·size high), the card in the team colour of the gift's side (the element's
// "leftColor"/"rightColor" when "#rrggbb", else the defaults); nothing without
// a last gift.
void sheet_card(draw::Surface& sheet, const model::Element& element, const FrameInputs& inputs);

// A fresh sheet of `gift` (size · size · 8 bytes of premultiplied RGBA, size
// wide and 2·size high) in the layout's theme, whatever the gift's diamonds.
// Empty for size 0 and for a size whose buffer cannot be allocated.
std::vector<std::uint8_t> render_big_gift_sheet(const model::OverlayLayout& layout, const model::Element& element,
                                                const model::Gift& gift, std::uint32_t size,
                                                const PictureLookup& pictures);

}  // namespace stage_overlay
