// The text layer over the cinematic layouts on lavapipe: its "text geom" and
// "text particles" pipelines build cleanly, and the particle program splats
// a letter's sample where the processor puts it, and nothing for a letter
// whose particles are off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/text/layer.hpp"
#include "text_fixture.hpp"

namespace render_test {
namespace {

using core::text::Text;
using core::text::TextCue;
using render::cine::text::TextLayer;

constexpr std::uint32_t kTextSide = 16;

class TextGpuTest : public CineGpuTest {
 protected:
  // A camera at the origin looking down -z over a 16 x 16 target.
  static CineRecords records() {
    CineRecords r;
    const auto vp = render::frame::math::perspective(2 * std::atan(0.5f), 1.0f, 0.1f, 600.0f) *
                    render::frame::math::look_to({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    r.frame.vp = r.frame.vp_nj = vp;
    r.frame.inv_vp = render::frame::math::inverse(vp);
    r.frame.eye = {0, 0, 0, 2.0f};
    r.frame.res = {kTextSide, kTextSide, 1.0f / kTextSide, 1.0f / kTextSide};
    r.frame.cam = {0.1f, 600.0f, 0.5f, 1.0f};
    r.frame.fwd = {0, 0, -1, 0};
    return r;
  }

  // One letter with one sample at its centre, shown from bar 0 assembling.
  TextLayer shown_layer(float bar) {
    TextLayer l = must(TextLayer::create(device_, fake_worker([](const Text&) { return FakeWord{1, 1, 3.0f}; })));
    l.set(TextCue{Text::from_word("A")});
    l.wait({});
    core::features::MusicFrame music;
    music.bar = bar;
    const render::cine::text::CineLayouts layouts = render::cine::text::cine_layouts(set());
    const std::vector<std::string> white = {"#ffffff", "#ffffff"};
    must(l.update(gpu(), &layouts, music, std::span<const std::string>(white), nullptr));
    EXPECT_TRUE(l.ready() && l.has_pipelines());
    return l;
  }

  // The red accumulator after dispatching `particles` over an empty scene.
  std::vector<std::uint32_t> splat(render::cine::TextParticles particles) {
    using enum gpu::BufferUsageBit;
    const BoundRecords bound = bind(records());
    auto depth = make_target(kTextSide, kTextSide, gpu::TextureFormat::Depth32Float);
    const std::vector<float> far(kTextSide * kTextSide, 1.0f);
    must(queue_.write_texture({&depth}, std::as_bytes(std::span(far)), {0, kTextSide * 4, kTextSide},
                              {kTextSide, kTextSide, 1}));
    const auto depth_view = view_of(depth);
    const std::vector<std::uint32_t> zeros(kTextSide * kTextSide, 0);
    std::array<gpu::Buffer, 4> accum;
    for (auto& buffer : accum) buffer = buffer_of(std::as_bytes(std::span(zeros)), Storage | CopySrc);
    const std::array<float, 4> entry{};
    const gpu::Buffer pool = buffer_of(std::as_bytes(std::span(entry)), Storage);
    const auto group = must(device_.create_bind_group({"text splat test",
                                                       &set().particles_layout,
                                                       {{0, &depth_view},
                                                        {1, gpu::BufferBinding{&accum[0]}},
                                                        {2, gpu::BufferBinding{&accum[1]}},
                                                        {3, gpu::BufferBinding{&accum[2]}},
                                                        {4, gpu::BufferBinding{&accum[3]}},
                                                        {5, gpu::BufferBinding{&pool}}}}));
    auto encoder = device_.create_command_encoder();
    render::cine::dispatch_text_particles(encoder, particles, bound.frame_group, group);
    submit(encoder);
    const auto bytes = read_buffer(accum[0]);
    std::vector<std::uint32_t> red(kTextSide * kTextSide);
    std::memcpy(red.data(), bytes.data(), red.size() * 4);
    return red;
  }
};

TEST_F(TextGpuTest, ASampleIsSplattedWhereTheProcessorPutsIt) {
  // Bar 1.6 of a 2-bar assemble: the letter is formed (its particles sit on
  // it) and still shows a tenth of their light.
  TextLayer l = shown_layer(1.6f);
  ASSERT_EQ(l.particle_count(), 1u);
  EXPECT_NEAR(l.rows()[0].b[0], 0.1f, 1e-5f);
  const auto red = splat(l.particles());
  // The letter's centre is 3 units straight ahead: the middle of the target.
  // A point under a pixel is shared among the four pixels round it.
  for (std::uint32_t y = 0; y < kTextSide; ++y)
    for (std::uint32_t x = 0; x < kTextSide; ++x) {
      const bool around = (x == 7 || x == 8) && (y == 7 || y == 8);
      if (around) {
        EXPECT_GT(red[y * kTextSide + x], 0u) << x << "," << y;
      } else {
        EXPECT_EQ(red[y * kTextSide + x], 0u) << x << "," << y;
      }
    }
}

TEST_F(TextGpuTest, ALetterWithoutParticlesDepositsNothing) {
  // In the hold no letter shows particles; a dispatch forced over the sample
  // finds the letter's share 0 and stops before any screen work.
  TextLayer l = shown_layer(3.0f);
  EXPECT_EQ(l.particle_count(), 0u);
  render::cine::TextParticles forced = l.particles();
  forced.count = 1;
  const auto red = splat(forced);
  EXPECT_EQ(red, std::vector<std::uint32_t>(kTextSide * kTextSide, 0u));
}

TEST_F(TextGpuTest, TheWordDrawsIntoTheGeometryPassOnlyWhenReady) {
  // Recorded into a pass with the cinematic groups bound, the draw passes
  // validation; a layer that is not ready records nothing.
  TextLayer l = shown_layer(3.0f);
  const BoundRecords bound = bind(records());
  const auto colour = make_target(kTextSide, kTextSide);
  const auto depth = make_target(kTextSide, kTextSide, gpu::TextureFormat::Depth32Float);
  const auto colour_view = view_of(colour), depth_view = view_of(depth);
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_render_pass(
      {"text geom test",
       {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 0}}},
       gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false}});
  pass.set_bind_group(0, bound.frame_group);
  pass.set_bind_group(1, bound.io_group);
  l.draw_text_geometry(pass);
  pass.end();
  submit(encoder);
  const auto pixels = read_half(colour);
  const std::size_t middle = (std::size_t{kTextSide / 2} * kTextSide + kTextSide / 2) * 4;
  EXPECT_EQ(pixels[middle + 3], 1.0f) << "the letter covers the middle";
  EXPECT_EQ(pixels[3], 0.0f) << "and not the corner";
}

}  // namespace
}  // namespace render_test
