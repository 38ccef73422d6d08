// The layer keys of the elements drawn through the layer cache.
#include <cmath>

#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/fingerprint.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay::elements {
namespace {

// Flooring rather than truncating gives a negative position the same phase as a positive one:
// -0.25 gives 0.75.
float fraction(float v) { return v - std::floor(v); }

}  // namespace

// The part of the key shared by layer_key and rolling_key. Only the fraction of the box position
// goes in, so a move by whole pixels keeps the key: x at 10.25 and at 42.25 both add 0.25. The
// theme counts by address, not by content.
Fingerprint key_start(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  Fingerprint key;
  key.u64(reinterpret_cast<std::uintptr_t>(&ctx.theme))
      .f32(ctx.scale)
      .f32(box.w)
      .f32(box.h)
      .f32(fraction(box.x))
      .f32(fraction(box.y))
      .text(model::element_text(element))
      .u8(kTextEnd);
  if (inputs.battle) {
    for (const std::string_view link : inputs.battle->picture_links()) {
      // A picture that is not there yet adds 0 and a present one adds 1 and its id, so a layer
      // painted without it is not reused once it arrives.
      const auto picture = inputs.pictures ? inputs.pictures(link) : std::nullopt;
      if (picture)
        key.u64(1).u64(picture->id());
      else
        key.u64(0);
    }
  }
  return key;
}

std::optional<std::uint64_t> layer_key(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                                       const FrameInputs& inputs) {
  const model::Kind::Id kind = element.kind.id();
  if (kind != model::Kind::Score && kind != model::Kind::Timer && kind != model::Kind::Mvps) return std::nullopt;
  Fingerprint key = key_start(ctx, element, box, inputs);
  if (inputs.battle)
    key.u64(1).text(model::battle_text(*inputs.battle)).u8(kTextEnd);
  else
    key.u64(0);
  const double now = static_cast<double>(inputs.now_ms);
  if (kind == model::Kind::Timer) {
    // With no battle the NaN makes the warning comparison below false, so the timer takes the
    // steady branch.
    const double ends = inputs.battle ? inputs.battle->ends_at_ms : NAN;
    key.text(timer_text(inputs.now_ms, ends)).u8(kTextEnd);
    // A warning timer pulses with the clock, so it never reuses a layer.
    if (ends - now <= kTimerWarningMs)
      key.u64(1).u64(inputs.now_ms);
    else
      key.u64(0);
  }
  if (kind == model::Kind::Score) {
    const std::size_t teams = inputs.battle ? inputs.battle->teams.size() : 0;
    key.count(teams);
    // These are the same shown scores bar uses, so a frame in the middle of a roll gets a
    // different key.
    for (std::size_t i = 0; i < teams; ++i) key.f64(motion::shown_score(inputs.battle->teams[i], now));
  }
  return key.finish();
}

}  // namespace stage_overlay::elements
