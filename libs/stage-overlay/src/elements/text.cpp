// Free text, with colour-split copies behind it when it glitches.
#include "kind_painters.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements {
namespace {

constexpr themes::Rgb kSplitPink{0xff, 0x2b, 0xd6};
constexpr themes::Rgb kSplitCyan{0x00, 0xf0, 0xff};

}  // namespace

// A missing or unknown align centres the text, and then the padding has no effect.
Anchor anchor(const model::Element& element, draw::Rect box, float pad) {
  const auto align = options::text(element.opts, "align");
  if (align == "left") return {box.x + pad, draw::Align::Left};
  if (align == "right") return {box.x + box.w - pad, draw::Align::Right};
  return {box.x + 0.5f * box.w, draw::Align::Center};
}

// Scrambles the count of 80 ms steps into a value from 0 to 3. At 800 ms q is 10, 4330 >> 7 is 33,
// and the low two bits give 1. It depends on the clock alone, so equal times give equal frames.
std::uint32_t glitch_step(std::uint64_t now_ms) {
  const auto q = static_cast<std::uint32_t>(now_ms / 80);  // the low 32 bits, wrapping
  return ((q * 433u) >> 7) & 3u;
}

void draw_text(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const auto text = options::text(element.opts, "text");
  if (!text || text->empty()) return;
  draw::Type type{draw::face_named(element.font), text_size(element, 0.8f, box.h), 1, text_color(element)};
  // The size is settled before clipping, so that clip measures the text as it will be drawn.
  type.size = fitted_size(type, *text, box.w);
  const std::string clipped = type.clip(*text, box.w);
  const Anchor at = anchor(element, box, 0);
  const float cy = box.y + 0.5f * box.h;
  if (options::flag(element.opts, "glitch") == true) {
    // At size 50 the copies shift by 1 to 4 units, pink to the left and cyan to the right. They
    // are drawn first so that the main text stays on top.
    const float d = 0.02f * type.size * static_cast<float>(glitch_step(inputs.now_ms) + 1);
    draw::Type copy = type;
    copy.alpha = 0.85f * type.alpha;
    copy.color = kSplitPink;
    ctx.target.text_in(copy, clipped, at.align, std::nullopt, at.x - d, cy);
    copy.color = kSplitCyan;
    ctx.target.text_in(copy, clipped, at.align, std::nullopt, at.x + d, cy);
  }
  ctx.target.text(type, clipped, at.align, at.x, cy);
}

}  // namespace stage_overlay::elements
