#pragma once
// The stage composite: up to five pictures stacked onto the target in one
// render pass, each through its own `Layer` uniform. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "gpu/gpu.hpp"

namespace renderer {

// The composite shader's uniform record (std140, 32 bytes).
struct Layer {
  float mirror = 0;  // above 0.5: flip horizontally
  float alpha = 0;   // 0 opaque, 1 brightest channel, 2 own premultiplied alpha, 3 green key
  float glitch = 0;  // above 0.5: the tearing effect
  float time = 0;    // stage seconds
  std::array<float, 2> scale{1, 1};  // texture coordinates around the centre are multiplied by it
  std::array<float, 2> pad{0, 0};    // first above 0.5: transparent outside the picture
  friend bool operator==(const Layer&, const Layer&) = default;
};
static_assert(offsetof(Layer, mirror) == 0 && offsetof(Layer, alpha) == 4 && offsetof(Layer, glitch) == 8 &&
              offsetof(Layer, time) == 12 && offsetof(Layer, scale) == 16 && offsetof(Layer, pad) == 24);
static_assert(sizeof(Layer) == 32);

inline constexpr std::uint32_t kAlphaOpaque = 0, kAlphaBrightest = 1, kAlphaPremultiplied = 2, kAlphaGreenKey = 3;

std::span<const std::byte, sizeof(Layer)> layer_uniform_bytes(const Layer& layer);

// The layers in drawing order.
enum class LayerSlot : std::size_t { Loop, Engine, Shield, Overlay, Hint };
inline constexpr std::size_t kLayerCount = 5;
// The layers to draw this frame, by slot; absent: not drawn.
using LayerRecords = std::array<std::optional<Layer>, kLayerCount>;

class Composite {
 public:
  // The pipeline, its layouts, the sampler and the five uniform buffers, for
  // targets of `target_format`.
  static std::expected<Composite, std::string> create(const gpu::Device& device, gpu::TextureFormat target_format);

  // Binds `view` as the picture of `slot` (replacing any earlier one).
  std::expected<void, std::string> bind(const gpu::Device& device, LayerSlot slot, const gpu::TextureView& view);
  void unbind(LayerSlot slot);

  // Writes the uniform of every layer that is drawn and bound, then records
  // the pass: opaque black, then those layers in slot order.
  std::expected<void, std::string> encode(const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                                          const gpu::TextureView& target, const LayerRecords& layers) const;

 private:
  gpu::BindGroupLayout group_layout_;
  gpu::RenderPipeline pipeline_;
  gpu::Sampler sampler_;
  std::array<gpu::Buffer, kLayerCount> uniforms_;
  std::array<gpu::BindGroup, kLayerCount> groups_;  // empty until bound
};

}  // namespace renderer
