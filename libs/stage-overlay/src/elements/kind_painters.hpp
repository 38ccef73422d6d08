#pragma once
// The painter of each element kind, as `draw_now` dispatches to them.
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/text.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

struct Anchor {
  float x = 0;
  draw::Align align = draw::Align::Center;
};
// Where a line sits in a box with inner padding `pad`, by the "align" option:
// "left", "right", anything else centred.
Anchor anchor(const model::Element& element, draw::Rect box, float pad);

using KindPainter = void(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                         const FrameInputs& inputs);

KindPainter draw_score, draw_timer, draw_gifts, draw_mvps, draw_big_gift, draw_ticker, draw_text, draw_image,
    draw_now_playing;

}  // namespace stage_overlay::elements
