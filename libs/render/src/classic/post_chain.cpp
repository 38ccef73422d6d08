/*
 * Builds the render targets and bind groups of the post-processing chain and records its passes.
 * Creation binds the inputs of the passes ahead of time, so recording a frame just picks groups by
 * parity. Data goes from the HDR image and one accumulation image into the other, down and back up
 * the bloom levels, then into the output. The HDR image must hold the scene before the passes run.
 */
#include "render/detail/classic/post_chain.hpp"

#include <algorithm>

#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"

namespace render::classic {
namespace {

using detail::made;

constexpr std::size_t kMaxBloomLevels = 6;
constexpr std::uint32_t kSmallestBloomSide = 16;
constexpr gpu::Color kOpaqueBlack{0, 0, 0, 1};

gpu::BindGroup post_group(const gpu::Device& device, const ScenePipelines& pipelines, const gpu::Buffer& uniform,
                          const GpuImage& a, const GpuImage& b) {
  return made(device.create_bind_group({"post",
                                        &pipelines.post_layout,
                                        {{0, gpu::BufferBinding{&uniform}},
                                         {1, &pipelines.linear_sampler},
                                         {2, &a.view},
                                         {3, &b.view}}}),
              "post bind group");
}

}  // namespace

std::vector<Size> bloom_level_sizes(std::uint32_t width, std::uint32_t height) {
  // The floor of 1 gives even a 0 by 0 request one level, which the grade groups need for
  // bloom[0].
  std::vector<Size> levels{{std::max(width / 2, 1u), std::max(height / 2, 1u)}};
  // The test looks at the last level before halving it, so the final one may fall below 16: 100 by
  // 100 gives 50, 25 and 12.
  while (levels.size() < kMaxBloomLevels && std::min(levels.back().width, levels.back().height) >= kSmallestBloomSide) {
    levels.push_back({std::max(levels.back().width / 2, 1u), std::max(levels.back().height / 2, 1u)});
  }
  return levels;
}

std::uint64_t memory_estimate(std::uint32_t width, std::uint32_t height, std::uint32_t samples) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Depth takes 4 bytes per sample and multisampled colour adds 8 per sample below. At 100 by 100
  // with 4 samples that is 480000 plus 320000 bytes, and bloom adds 26152.
  std::uint64_t bytes = pixels * (4 * std::uint64_t{samples} + 32);
  if (samples > 1) bytes += pixels * 8 * samples;
  for (auto level : bloom_level_sizes(width, height)) bytes += 8 * std::uint64_t{level.width} * level.height;
  return bytes;
}

std::expected<PostChain, std::string> create_post_chain(const gpu::Device& device, const ScenePipelines& pipelines,
                                                        const gpu::Buffer& post_uniform, std::uint32_t width,
                                                        std::uint32_t height) {
  return detail::guarded([&] {
    using enum gpu::TextureUsageBit;
    using gpu::TextureFormat;
    const std::uint32_t w = std::max(width, 1u), h = std::max(height, 1u);
    const std::uint32_t samples = pipelines.sample_count;
    const auto sampled_target = TextureBinding | RenderAttachment;
    PostChain c;
    if (samples >= 2) {
      c.msaa = detail::make_target(device, "msaa", w, h, samples, TextureFormat::Rgba16Float, RenderAttachment);
    }
    c.depth = detail::make_target(device, "depth", w, h, samples, TextureFormat::Depth32Float, RenderAttachment);
    c.hdr = detail::make_target(device, "hdr", w, h, 1, TextureFormat::Rgba16Float, sampled_target);
    c.accum[0] = detail::make_target(device, "accum0", w, h, 1, TextureFormat::Rgba16Float, sampled_target);
    c.accum[1] = detail::make_target(device, "accum1", w, h, 1, TextureFormat::Rgba16Float, sampled_target);
    for (auto level : bloom_level_sizes(width, height)) {
      c.bloom.push_back(
          detail::make_target(device, "bloom", level.width, level.height, 1, TextureFormat::Rgba16Float, sampled_target));
    }
    c.memory_estimate = memory_estimate(width, height, samples);

    auto group = [&](const GpuImage& a, const GpuImage& b) { return post_group(device, pipelines, post_uniform, a, b); };
    // Group p reads the accumulation image that parity p does not draw to, since a pass cannot
    // sample its own target.
    c.compose_groups = {group(c.hdr, c.accum[1]), group(c.hdr, c.accum[0])};
    c.prefilter_groups = {group(c.accum[0], c.accum[0]), group(c.accum[1], c.accum[1])};
    for (std::size_t k = 1; k < c.bloom.size(); ++k) c.down_groups.push_back(group(c.bloom[k - 1], c.bloom[k - 1]));
    for (std::size_t k = 0; k + 1 < c.bloom.size(); ++k) c.up_groups.push_back(group(c.bloom[k + 1], c.bloom[k + 1]));
    c.grade_groups = {group(c.accum[0], c.bloom[0]), group(c.accum[1], c.bloom[0])};
    return c;
  });
}

void run_post_chain(gpu::CommandEncoder& encoder, const ScenePipelines& pipelines, const PostChain& chain,
                    std::uint32_t parity, const gpu::TextureView& output) {
  // Calls must alternate parity for each to read what the one before it accumulated.
  const std::uint32_t p = parity & 1u;
  draw_fullscreen(encoder, chain.accum[p].view, kOpaqueBlack, pipelines.compose, chain.compose_groups[p]);
  draw_fullscreen(encoder, chain.bloom[0].view, kOpaqueBlack, pipelines.prefilter, chain.prefilter_groups[p]);
  for (std::size_t k = 1; k < chain.bloom.size(); ++k) {
    draw_fullscreen(encoder, chain.bloom[k].view, kOpaqueBlack, pipelines.down, chain.down_groups[k - 1]);
  }
  // Runs from the second smallest level to level 0. Decrementing inside the test keeps the
  // unsigned counter from wrapping, and a single level skips the loop.
  for (std::size_t k = chain.bloom.size() - 1; k-- > 0;) {
    // Loads what the down pass left here; a clear would lose this level's own detail.
    draw_fullscreen(encoder, chain.bloom[k].view, kKeep, pipelines.up, chain.up_groups[k]);
  }
  draw_fullscreen(encoder, output, kOpaqueBlack, pipelines.grade, chain.grade_groups[p]);
}

}  // namespace render::classic
