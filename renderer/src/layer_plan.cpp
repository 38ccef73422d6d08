/*
 * Decides which layers one frame shows and with what uniform values, from the inputs and the time
 * alone. A slot left empty is a layer that is not drawn.
 */
#include "renderer/layer_plan.hpp"

#include <algorithm>

namespace renderer {
namespace {

// A zero side counts as 1 pixel, so aspect never divides by zero.
float side(std::uint32_t pixels) { return static_cast<float>(std::max<std::uint32_t>(pixels, 1)); }

float aspect(PixelSize size) { return side(size.width) / side(size.height); }

Layer layer_at(float t, bool mirror, std::uint32_t alpha) {
  Layer layer;
  layer.mirror = mirror ? 1.0f : 0.0f;
  layer.alpha = static_cast<float>(alpha);
  layer.time = t;
  return layer;
}

}  // namespace

// A square target with a 2:1 video gives r = 0.5 and the scale {0.5, 1}: half the video's width is
// shown and all of its height.
std::array<float, 2> cover_fit(PixelSize target, PixelSize video) {
  const float r = aspect(target) / aspect(video);
  if (r < 1.0f) return {r, 1.0f};
  return {1.0f, 1.0f / r};
}

// Swaps and inverts the cover scale. The same square target and 2:1 video at size 1 give {1.25,
// 2.5}, so the video takes 80% of the width and 40% of the height. The size must not be zero.
std::array<float, 2> contain_fit(PixelSize target, PixelSize video, float size) {
  const auto [px, py] = cover_fit(target, video);
  const float s = 0.8f * size;
  return {1.0f / (py * s), 1.0f / (px * s)};
}

LayerRecords plan_layers(const LayerInputs& in, float t) {
  LayerRecords layers;
  if (in.loop) {
    Layer loop = layer_at(t, in.mirror, kAlphaOpaque);
    loop.scale = cover_fit(in.target, *in.loop);
    layers[static_cast<std::size_t>(LayerSlot::Loop)] = loop;
  }
  if (in.engine != EngineLayer::Hidden) {
    const bool nickname = in.engine == EngineLayer::NicknameScene;
    Layer engine = layer_at(t, in.mirror, nickname ? kAlphaBrightest : kAlphaOpaque);
    engine.glitch = in.glitch ? 1.0f : 0.0f;
    if (nickname) {
      // Scales are inverse: a size of 2 gives 0.5, which draws the scene twice as large.
      engine.scale = {1.0f / in.nickname_size, 1.0f / in.nickname_size};
      engine.pad = {1.0f, 0.0f};
    }
    layers[static_cast<std::size_t>(LayerSlot::Engine)] = engine;
  }
  if (in.shield) {
    Layer shield = layer_at(t, in.mirror, kAlphaGreenKey);
    shield.scale = contain_fit(in.target, *in.shield, in.nickname_size);
    shield.pad = {1.0f, 0.0f};
    layers[static_cast<std::size_t>(LayerSlot::Shield)] = shield;
  }
  if (in.overlay) layers[static_cast<std::size_t>(LayerSlot::Overlay)] = layer_at(t, in.mirror, kAlphaPremultiplied);
  // The hint is the one layer never mirrored, so that it stays readable.
  if (in.hint_shown && t - in.hint_since < kHintSeconds)
    layers[static_cast<std::size_t>(LayerSlot::Hint)] = layer_at(t, false, kAlphaPremultiplied);
  return layers;
}

}  // namespace renderer
