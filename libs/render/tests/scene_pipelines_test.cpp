// What the renderer creates once: the sample count, the fallback textures,
// the slot buffers and the depth-coverage pipeline.
#include <map>

#include "render/detail/classic/buffers.hpp"
#include "render/detail/classic/output_stage.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

using gpu::TextureFormat;

// The chooser asks a predicate about texture formats, so this test needs no GPU device.
TEST(SampleCount, FourOnlyWhenColourAndDepthBothTakeFourSamples) {
  struct Case {
    bool colour, depth;
    std::uint32_t expected;
  };
  for (const auto& c : std::vector<Case>{{true, true, 4}, {true, false, 1}, {false, true, 1}, {false, false, 1}}) {
    // Formats other than the two under test report support, so an answer of 1 can come only from
    // the colour or the depth flag.
    auto fake = [&](TextureFormat format) {
      if (format == TextureFormat::Rgba16Float) return c.colour;
      if (format == TextureFormat::Depth32Float) return c.depth;
      return true;
    };
    EXPECT_EQ(render::classic::choose_sample_count(fake), c.expected) << c.colour << c.depth;
  }
}

using ScenePipelines = RenderGpuTest;

TEST_F(ScenePipelines, LavapipeRendersFourSamples) { EXPECT_EQ(pipelines_->sample_count, 4u); }

// The fallbacks read back through a render target: sampled as they are bound.
TEST_F(ScenePipelines, FallbackTexels) {
  struct Case {
    const render::GpuImage* image;
    TextureFormat format;
    std::vector<std::uint8_t> bytes;
  };
  for (const auto& c : std::vector<Case>{{&pipelines_->white_srgb, TextureFormat::Rgba8UnormSrgb, {255, 255, 255, 255}},
                                         {&pipelines_->white_linear, TextureFormat::Rgba8Unorm, {255, 255, 255, 255}},
                                         {&pipelines_->flat_normal, TextureFormat::Rgba8Unorm, {128, 128, 255, 255}}}) {
    EXPECT_EQ(c.image->texture.label(), "solid");
    EXPECT_EQ(c.image->texture.format(), c.format);
    EXPECT_EQ(c.image->texture.width(), 1u);
    auto texels = read_image(c.image->view, 1, 1);
    // 255 decodes to 1.0 in sRGB just as in linear, so the sRGB white can be compared like the
    // other two. The margin of 0.6 lets rounding through but fails on a channel that is one whole
    // step off.
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(texels[ch] * 255.0f, c.bytes[ch], 0.6f) << ch;
  }
}

// The value's four little-endian bytes are the texel.
TEST_F(ScenePipelines, SolidTextureTakesTheValueLittleEndian) {
  auto solid = must(render::classic::create_solid_texture(device_, queue_, 0x11336699u, TextureFormat::Rgba8Unorm));
  auto texels = read_image(solid.view, 1, 1);
  // 0x11336699 is stored low byte first, so red is 0x99, green 0x66, blue 0x33 and alpha 0x11.
  const float expected[] = {0x99, 0x66, 0x33, 0x11};
  for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(texels[ch] * 255.0f, expected[ch], 0.6f) << ch;
}

TEST_F(ScenePipelines, SceneBuffersOfASlot) {
  // The width of 0 is deliberate: the ldr image must come out 1 wide, while the height of 7 is
  // passed through unchanged.
  auto buffers = must(render::classic::create_scene_buffers(device_, *pipelines_, 0, 7));
  EXPECT_EQ(buffers.frame.size(), 208u);
  EXPECT_EQ(buffers.particles.size(), 1024u);
  EXPECT_EQ(buffers.post.size(), 64u);
  EXPECT_EQ(buffers.instances.size(), 98304u);
  EXPECT_EQ(buffers.instance_list.capacity(), 1024u);
  EXPECT_EQ(buffers.ldr.texture.label(), "ldr");
  EXPECT_EQ(buffers.ldr.texture.width(), 1u);
  EXPECT_EQ(buffers.ldr.texture.height(), 7u);
  EXPECT_EQ(buffers.ldr.texture.format(), TextureFormat::Rgba16Float);
}

// Red where something was drawn into the depth image, black at the far plane.
TEST_F(ScenePipelines, CoverageMarksDrawnPixels) {
  auto coverage = must(render::classic::create_coverage_pipeline(device_));
  using enum gpu::TextureUsageBit;
  gpu::TextureDescriptor d;
  d.label = "depth";
  d.size = {4, 2, 1};
  d.format = TextureFormat::Depth32Float;
  d.usage = RenderAttachment | TextureBinding;
  // The depths are uploaded from the CPU below instead of being drawn, which needs CopyDst beside
  // the other two uses.
  d.usage = d.usage | CopyDst;
  auto depth = must(device_.create_texture(d));
  // Two rows of four, with 1 as the far plane. The 0.999 must still count as drawn, so coverage
  // compares with the far plane itself and not with a looser threshold.
  std::vector<float> depths{1, 0.5f, 1, 0, 0.999f, 1, 1, 0.25f};
  // The layout is offset 0, 16 bytes a row (four floats of 4 bytes) and 2 rows.
  must(queue_.write_texture({&depth}, std::as_bytes(std::span(depths)), {0, 16, 2}, {4, 2, 1}));
  auto depth_view = view_of(depth);
  auto group = must(device_.create_bind_group({"cine coverage", &coverage.layout, {{0, &depth_view}}}));
  auto target = make_target(4, 2, TextureFormat::R8Unorm);
  auto target_view = view_of(target);
  auto encoder = device_.create_command_encoder();
  render::classic::draw_fullscreen(encoder, target_view, gpu::Color{}, coverage.pipeline, group);
  submit(encoder);
  auto pixels = read_bytes(target);
  // The bytes follow the order of the depths: each 1 gives 0, and 0.5, 0, 0.999 and 0.25 each give
  // 255.
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 0, 0, 255}));
}

}  // namespace
}  // namespace render_test
