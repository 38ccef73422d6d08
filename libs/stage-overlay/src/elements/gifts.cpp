// The gifts element: the last gift's popup strip, faded in and out on its
// own clock, or the gift show when the options ask for one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kind_painters.hpp"
#include "stage_overlay/elements/gift_strip.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/fingerprint.hpp"
#include "stage_overlay/gift_show.hpp"
#include "stage_overlay/layer.hpp"
#include "stage_overlay/motion.hpp"

namespace stage_overlay::elements {
namespace {

constexpr double kShownMs = 4600;       // a popup's whole life
constexpr double kFadeOutMs = 600;      // the end of it
constexpr double kMakeWayMs = 200;      // a big gift's popup fades out for the big-gift element
constexpr double kMovingPartsMs = 400;  // the parts move in over this long

StampSettings popup_stamp(const Popup& p, float h) {
  if (p.fade >= 1 && p.enter >= 1) return {};
  return {p.enter * p.fade, (0.96f + 0.04f * p.enter) * (1 - 0.04f * (1 - p.fade)), 0.5f * (1 - p.enter) * h,
          std::max(1 - p.fade, 1 - p.enter)};
}

// The strip's key; `base` for the layer that holds only the still base.
std::uint64_t strip_key(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                        const FrameInputs& inputs, bool base) {
  Fingerprint key = key_start(ctx, element, box, inputs);
  key.u64(1).text(model::battle_text(*inputs.battle)).u8(kTextEnd);
  if (base) key.text("base").u8(kTextEnd);
  return key.u8(inputs.big_gift_visible ? 1 : 0).finish();
}

}  // namespace

bool is_big(const model::Gift& gift) { return gift.diamonds >= gift.big_from.value_or(500); }

std::optional<Popup> popup(const model::Gift& gift, std::uint64_t now_ms, bool big_gift_visible) {
  const bool making_way = big_gift_visible && is_big(gift);
  if (!gift.at_ms) {
    if (making_way) return std::nullopt;
    return Popup{1, 1, std::numeric_limits<double>::infinity()};
  }
  Popup p;
  p.age = static_cast<double>(now_ms) - *gift.at_ms;
  if (making_way) {
    p.fade = static_cast<float>(1 - p.age / kMakeWayMs);
    if (!(p.fade > 0)) return std::nullopt;
  } else {
    if (!(p.age < kShownMs)) return std::nullopt;
    p.fade = static_cast<float>(std::min((kShownMs - p.age) / kFadeOutMs, 1.0));
  }
  p.enter = p.age <= 0 ? 0 : motion::entrance(p.age);
  return p;
}

void draw_gifts(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const auto options = gift_show::Opts::read(element);
  if (options.show != gift_show::Show::None) return gift_show::draw(ctx, element, inputs, options);
  if (!inputs.battle || !inputs.battle->last_gift) return;
  const model::Gift& gift = *inputs.battle->last_gift;
  if (!(gift.diamonds >= options.min_diamonds)) return;
  const auto name = shown(element, gift.user, gift.handle);
  const auto p = popup(gift, inputs.now_ms, inputs.big_gift_visible);
  if (!name || !p) return;
  const StampSettings stamp = popup_stamp(*p, box.h);
  const auto parts = [&](draw::Surface& s, draw::Rect at) {
    gift_strip_parts(s, element, at, inputs, gift, *name, p->age);
  };
  if (p->age >= kMovingPartsMs) {
    const auto whole = layer::layer_for(ctx.target, strip_key(ctx, element, box, inputs, false), box, true,
                                        [&](draw::Surface& s, draw::Rect at) {
                                          gift_strip_base(s, element, at, inputs, gift);
                                          parts(s, at);
                                        });
    if (whole) whole->stamp(ctx.target, box, stamp);
    return;
  }
  // A new gift: the base comes from the cache, the moving parts are drawn over a copy of it every frame.
  const auto base = layer::layer_for(ctx.target, strip_key(ctx, element, box, inputs, true), box, false,
                                     [&](draw::Surface& s, draw::Rect at) { gift_strip_base(s, element, at, inputs, gift); });
  if (!base) return;
  if (const auto moving = base->over(ctx.target, box, parts)) moving->stamp(ctx.target, box, stamp);
}

}  // namespace stage_overlay::elements
