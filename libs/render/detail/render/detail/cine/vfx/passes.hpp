#pragma once
// The face-scene effect passes of a cinematic frame: the instances of the
// frame uploaded, the frame copied when an effect must see the scene behind
// it or the frame lies outside the ping-pong pair, and every instance drawn
// as a screen quad into an HDR image and the depth-of-field depth. Render
// thread only, while the frame's encoder is open.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/vfx/state.hpp"

namespace render::cine::vfx {

// The images the passes work on.
struct VfxTargets {
  std::array<const gpu::TextureView*, 4> hdr{};  // images 0 to 3; 0 and 1 are a ping-pong pair
  const gpu::TextureView* linear_depth = nullptr;  // the scene's view depth, sky 1e4
  const gpu::TextureView* dof_depth = nullptr;     // R16Float, seeded with the scene's view depth
};

// Where the frame is copied, which image is drawn into (and returned), and
// which image's "vfx frame" group the effects bind, so that nothing reads
// the image it writes.
struct VfxPassChoice {
  std::optional<std::uint32_t> copy_into;  // the copy of image cur, when one is made
  std::uint32_t target = 0;
  std::uint32_t sampled = 0;
  bool operator==(const VfxPassChoice&) const = default;
};

// `cur`: the image (0 to 3) holding the frame; `glass`: an effect refracts it.
VfxPassChoice choose_vfx_passes(std::uint32_t cur, bool glass);

// Whether an instance is a glass solid or structure that samples the frame (kind 10 and above).
bool has_glass(std::span<const VfxInst> instances);

// Whether the passes draw this frame: a state with items or orbit runs and
// instances in its table.
bool vfx_draws(const std::optional<VfxState>& state);

// Drops the "vfx frame" groups, which bind the frame targets: they are made
// again on the next use.
void drop_frame_groups(std::optional<VfxState>& state);

// Encodes the passes and returns the image holding the frame afterwards:
// `cur` itself when nothing draws. `timing` is the "vfx" slot's pair when
// the frame is timed: the first pass writes its beginning, the last its end.
std::expected<std::uint32_t, std::string> encode_vfx_passes(const CinePipelines& set,
                                                            std::optional<VfxState>& state,
                                                            const gpu::Device& device, const gpu::Queue& queue,
                                                            gpu::CommandEncoder& encoder, const VfxTargets& targets,
                                                            std::optional<gpu::PassTimestampWrites> timing,
                                                            std::uint32_t cur);

}  // namespace render::cine::vfx
