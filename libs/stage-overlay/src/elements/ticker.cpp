// The ticker: a sentence scrolling left through a panel, over and over.
#include <cmath>

#include "kind_painters.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements {

// A text set on the element wins over the last gift. A sender who cannot be shown is left out,
// giving "Rose x 1,200" with no name in front.
std::optional<std::string> ticker_text(const model::Element& element,
                                       const std::optional<model::BattleState>& battle) {
  if (const auto text = options::text(element.opts, "text"); text && !text->empty()) return std::string(*text);
  if (!battle || !battle->last_gift) return std::nullopt;
  const model::Gift& gift = *battle->last_gift;
  std::string sentence = gift_name(element, gift) + " x " + format_score(gift.diamonds);
  if (const auto name = shown(element, gift.user, gift.handle)) return *name + " sent " + sentence;
  return sentence;
}

std::vector<float> ticker_copies(draw::Rect box, float text_width, std::uint64_t now_ms) {
  const double gap = 0.4 * box.h;
  const double period = static_cast<double>(text_width) + 1.5 * box.h;
  std::vector<float> starts;
  // Without this a zero period would keep the loop below from advancing.
  if (!(period > 0) || !std::isfinite(period)) return starts;
  // 1.6 box heights a second.
  const double offset = std::fmod(box.h * 1.6 * static_cast<double>(now_ms) / 1000, period);
  // Starts with the copy that is scrolling out and adds one per period until the right edge. With
  // text 300 wide in a box 500 by 40, the period is 360; after 6 seconds the offset is 384 less
  // 360, so copies start at -8 and 352 from box.x.
  for (double at = box.x + gap - offset; at < box.x + box.w; at += period) starts.push_back(static_cast<float>(at));
  return starts;
}

void draw_ticker(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const auto text = ticker_text(element, inputs.battle);
  if (!text) return;
  const auto [x, y, w, h] = box;
  const draw::Type type{display_face(element), text_size(element, 0.56f, h), 1, text_color(element)};
  const float width = type.width(*text);
  // Written as a negation so that a NaN width also stops here, before the panel is drawn.
  if (!(width > 0)) return;
  ctx.target.panel(x, y, w, h, 0.3f * h);
  const float gap = 0.4f * h;
  // The column range limits the copies to the inside of the panel, one gap in from both sides.
  for (const float at : ticker_copies(box, width, inputs.now_ms))
    ctx.target.text_in(type, *text, draw::Align::Left, draw::ColumnRange{x + gap, x + w - gap}, at, y + 0.5f * h);
}

}  // namespace stage_overlay::elements
