// Dispatch by kind, and the two kinds with the least to draw: the score bar
// (put together from its parts) and the image.
#include "kind_painters.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/options.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::elements {

// Every kind has its own case and there is no default, so a compiler that warns about unhandled
// enum values will point at a kind added without a painter. Other draws nothing.
void draw_now(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  switch (element.kind.id()) {
    case model::Kind::Score: return draw_score(ctx, element, box, inputs);
    case model::Kind::Timer: return draw_timer(ctx, element, box, inputs);
    case model::Kind::Gifts: return draw_gifts(ctx, element, box, inputs);
    case model::Kind::Mvps: return draw_mvps(ctx, element, box, inputs);
    case model::Kind::BigGift: return draw_big_gift(ctx, element, box, inputs);
    case model::Kind::Ticker: return draw_ticker(ctx, element, box, inputs);
    case model::Kind::Text: return draw_text(ctx, element, box, inputs);
    case model::Kind::Image: return draw_image(ctx, element, box, inputs);
    case model::Kind::NowPlaying: return draw_now_playing(ctx, element, box, inputs);
    case model::Kind::Other: return;
  }
}

void draw_score(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  // bar gives nothing without an active battle that has a team on both sides, and then no part of
  // the score is drawn.
  const auto b = bar(ctx.theme, box, inputs);
  if (!b) return;
  // The order is the stacking order: the divider covers the seam between the two colours, and the
  // faces go on last, above the numbers.
  score_body(ctx.target, element, *b, b->split);
  score_split(ctx.target, *b);
  score_numbers(ctx.target, element, inputs, *b);
  score_faces(ctx.target, element, inputs, *b);
}

void draw_image(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const auto src = options::text(element.opts, "src");
  // The path is checked before the lookup, so the picture callback only receives a path that
  // passed. The callback itself may be unset.
  if (!src || src->empty() || !validate::safe_rel_path(*src) || !inputs.pictures) return;
  if (const auto picture = inputs.pictures(*src)) ctx.target.image_fit(*picture, box.x, box.y, box.w, box.h);
}

}  // namespace stage_overlay::elements
