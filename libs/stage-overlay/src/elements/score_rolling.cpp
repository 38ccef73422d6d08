// The score bar while a score rolls: three cached layers and a live divider
// and numbers.
#include <array>
#include <cmath>
#include <memory>

#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/fingerprint.hpp"
#include "stage_overlay/layer.hpp"

namespace stage_overlay::elements {
namespace {

// What each rolling layer draws, on the bar of the box it is given.
layer::Painter rolling_painter(const model::Element& element, const FrameInputs& inputs, std::string_view name) {
  // The painter holds references to the element and inputs, so it must not outlive them. It works
  // out the bar from the box it receives, because a layer has its own coordinates.
  return [&element, &inputs, name](draw::Surface& s, draw::Rect box) {
    const auto b = bar(s.theme(), box, inputs);
    if (!b) return;
    if (name == "left")
      score_body(s, element, *b, 2.0f);
    else if (name == "right")
      score_body(s, element, *b, 0.0f);
    else
      score_faces(s, element, inputs, *b);
  };
}

}  // namespace

// Adds the faces to the shared start but neither the scores nor the clock, so a rolling score by
// itself adds no change here. Counts and end marks keep neighbouring lists and texts from running
// together, and the layer name separates the three keys.
std::uint64_t rolling_key(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                          const FrameInputs& inputs, std::string_view layer) {
  Fingerprint key = key_start(ctx, element, box, inputs);
  if (inputs.battle) {
    key.count(inputs.battle->teams.size());
    for (const model::Team& team : inputs.battle->teams) {
      const std::vector<HostFace> people = faces(element, team);
      key.count(people.size());
      for (const HostFace& face : people)
        key.text(face.avatar).u8(kTextEnd).text(face.name).u8(kTextEnd).text(face.handle).u8(kTextEnd);
    }
  }
  return key.text(layer).u8(kTextEnd).finish();
}

void score_rolling(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs,
                   const std::optional<StampSettings>& stamp) {
  std::array<std::shared_ptr<const layer::Layer>, 3> layers;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const std::string_view name = kRollingLayers[i];
    const std::uint64_t key = rolling_key(ctx, element, box, inputs, name);
    // Without a stamp the call only prewarms the three layers and draws nothing.
    if (!stamp) {
      layer::prewarm(ctx.target, key, box, false, rolling_painter(element, inputs, name));
      continue;
    }
    layers[i] = layer::layer_for(ctx.target, key, box, false, rolling_painter(element, inputs, name));
    // One missing layer abandons the whole bar rather than drawing part of it.
    if (!layers[i]) return;
  }
  if (!stamp) return;
  const auto& [left, right, people] = layers;
  // The right-coloured layer is the ground; everything that moves is painted over it.
  const auto rolled = right->over(ctx.target, box, [&](draw::Surface& s, draw::Rect at) {
    const auto b = bar(s.theme(), at, inputs);
    if (!b) return;
    // The left colour up to the divider line, carried to the layer's top and bottom.
    const float sx = b->x + b->split * b->w;
    const float height = static_cast<float>(s.height());
    // Gives the x of the slanted edge at height v: sx plus the slant at the top of the bar, sx at
    // its middle, sx minus the slant at its bottom. The lean must match score_body and
    // score_split, or the seam would show beside the divider.
    const auto divider = [&](float v) { return sx + b->slant - 2 * b->slant * (v - b->y) / b->h; };
    const std::array<draw::Point, 4> region{{{0, 0}, {divider(0), 0}, {divider(height), height}, {0, height}}};
    // Used as a pattern, the left layer shows only inside the region. Both layers were made for
    // the same box, so their pixels line up.
    s.paint(draw::polygon(region), draw::ImagePattern{left->pixmap(), {}, draw::Filter::Nearest});
    score_split(s, *b);
    score_numbers(s, element, inputs, *b);
    // The people come last, as in draw_score, so they cover the ends of the track.
    s.picture(people->pixmap(), {}, draw::Filter::Nearest, 1);
  });
  if (rolled) rolled->stamp(ctx.target, box, *stamp);
}

}  // namespace stage_overlay::elements
