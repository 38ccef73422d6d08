// One element per call: its entrance, and whether its picture is drawn
// directly, prepared ahead, or stamped from the layer cache.
#include <algorithm>

#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/layer.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay::elements {
namespace {

std::optional<double> entrance_delay(const model::Kind& kind) {
  switch (kind.id()) {
    case model::Kind::Score: return 0;
    case model::Kind::Timer: return 60;
    case model::Kind::Mvps: return 120;
    default: return std::nullopt;
  }
}

// Faded, shrunk, lowered and softened while an element comes in.
StampSettings entrance_stamp(float e, float h) { return {e, 0.92f + 0.08f * e, 0.12f * h * (1 - e), 1 - e}; }

bool score_rolls(const FrameInputs& inputs) {
  if (!inputs.battle) return false;
  const double now = static_cast<double>(inputs.now_ms);
  return std::ranges::any_of(inputs.battle->teams, [now](const model::Team& t) { return motion::rolling(t, now); });
}

}  // namespace

float entering(const model::Element& element, const FrameInputs& inputs) {
  const auto delay = entrance_delay(element.kind);
  if (!delay || !inputs.battle || !inputs.battle->active) return 1;
  const auto since = options::number(inputs.battle->extra, "sinceMs");
  if (!since) return 1;
  return motion::entrance(static_cast<double>(inputs.now_ms) - (*since + *delay));
}

void draw(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  const float e = entering(element, inputs);
  const std::optional<std::uint64_t> key = layer_key(ctx, element, box, inputs);
  const layer::Painter painter = [&](draw::Surface& surface, draw::Rect at) {
    draw_now(FrameCtx{surface, ctx.width, ctx.height, ctx.theme, ctx.scale}, element, at, inputs);
  };
  if (e <= 0) {
    layer::prewarm(ctx.target, key, box, true, painter);
    return;
  }
  if (e >= 1 && !key) {
    draw_now(ctx, element, box, inputs);
    return;
  }
  const StampSettings stamp = e >= 1 ? StampSettings{} : entrance_stamp(e, box.h);
  const bool score = element.kind.id() == model::Kind::Score;
  if (score && key && score_rolls(inputs)) {
    score_rolling(ctx, element, box, inputs, stamp);
    return;
  }
  if (const auto layer = layer::layer_for(ctx.target, key, box, true, painter)) layer->stamp(ctx.target, box, stamp);
  // The rolling layers are prepared while the bar rests, ready for the next score.
  if (score && key) score_rolling(ctx, element, box, inputs, std::nullopt);
}

}  // namespace stage_overlay::elements
