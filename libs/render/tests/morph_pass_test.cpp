// The morph point pass on lavapipe: nothing while alpha is 0, and a spark at
// the start of its flight where the layer framing puts its start point, at
// the end where the head framing puts its landing point.
#include <gtest/gtest.h>

#include <cmath>

#include "render/detail/classic/morph_particles.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

constexpr std::uint32_t kMorphSize = 64;

struct Lit {
  float total = 0, x = 0, y = 0, alpha = 0;
};

class MorphPassTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    gpu::TextureDescriptor d;
    d.size = {kMorphSize, kMorphSize, 1};
    d.label = "depth";
    d.format = gpu::TextureFormat::Depth32Float;
    d.usage = gpu::TextureUsageBit::RenderAttachment;
    depth_ = must(device_.create_texture(d));
    target_ = make_target(kMorphSize, kMorphSize);
  }

  // Draws `points` with `vertex_entry` and the uniform `u` (res filled in);
  // the lit pixels' total and centre.
  Lit draw(std::span<const render::classic::MorphPt> points, render::classic::IntroU u, std::string_view vertex_entry) {
    auto record = must(render::classic::create_intro_pipeline(device_, points, u.hframe, vertex_entry));
    u.res = {float(kMorphSize), float(kMorphSize), 1.0f / kMorphSize, 1.0f / kMorphSize};
    must(queue_.write_buffer(record.uniform, 0, std::as_bytes(std::span(&u, 1))));
    auto target_view = view_of(target_), depth_view = view_of(depth_);
    auto encoder = device_.create_command_encoder();
    gpu::RenderPassDescriptor pass_d;
    pass_d.color_attachments = {{&target_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 0}}};
    pass_d.depth_attachment = gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f};
    auto pass = encoder.begin_render_pass(pass_d);
    pass.set_pipeline(record.pipeline);
    pass.set_bind_group(0, record.bind_group);
    pass.set_vertex_buffer(0, record.points);
    pass.draw(4, record.point_count);
    pass.end();
    submit(encoder);
    const std::vector<float> pixels = read_half(target_);
    Lit lit;
    for (std::uint32_t y = 0; y < kMorphSize; ++y) {
      for (std::uint32_t x = 0; x < kMorphSize; ++x) {
        const float* p = &pixels[4 * (y * kMorphSize + x)];
        const float v = p[0] + p[1] + p[2];
        lit.total += v;
        lit.x += v * (float(x) + 0.5f);
        lit.y += v * (float(y) + 0.5f);
        lit.alpha += std::abs(p[3]);
      }
    }
    if (lit.total > 0) lit.x /= lit.total, lit.y /= lit.total;
    return lit;
  }

  gpu::Texture depth_, target_;
};

// A start point normalised to its cloud's frame, and a landing point 0.4 to
// the left of and 0.4 above the head's fit centre (1, 2, 0) at scale 0.5.
const render::classic::MorphPt kSpark{{0.25f, 0.1f, 0.0f, 0.0f}, {0.6f, 2.4f, 0.0f, 1.0f}};

render::classic::IntroU morph_at(float progress, float alpha) {
  render::classic::IntroU u{};
  u.morph = {progress, alpha, 0.0f, 600.0f};
  u.hframe = {1.0f, 2.0f, 0.0f, 0.5f};
  return u;
}

// The pixel where a normalised point lands by the fixed framing: 1.4 × the
// frame's height for the cloud's height, upright.
std::array<float, 2> framed_pixel(float x, float y) {
  return {(x * 1.4f + 1.0f) * 0.5f * kMorphSize, (-y * 1.4f + 1.0f) * 0.5f * kMorphSize};
}

TEST_F(MorphPassTest, NothingIsDrawnWhileAlphaIsZero) {
  for (const float alpha : {0.0f, -1.0f}) {
    const Lit lit = draw(std::span(&kSpark, 1), morph_at(0.5f, alpha), "vs_pt");
    EXPECT_EQ(lit.total, 0.0f) << alpha;
  }
}

TEST_F(MorphPassTest, ASparkStartsOnItsPointAndLandsOnTheHead) {
  struct Row {
    float progress;
    std::array<float, 2> pixel;
  } rows[] = {{0.0f, framed_pixel(0.25f, 0.1f)}, {1.0f, framed_pixel(-0.2f, 0.2f)}};
  for (const Row& row : rows) {
    const Lit lit = draw(std::span(&kSpark, 1), morph_at(row.progress, 1.0f), "vs_pt");
    ASSERT_GT(lit.total, 0.0f) << row.progress;
    EXPECT_NEAR(lit.x, row.pixel[0], 1.0f) << row.progress;
    EXPECT_NEAR(lit.y, row.pixel[1], 1.0f) << row.progress;
    EXPECT_EQ(lit.alpha, 0.0f) << "added with alpha 0";
  }
}

TEST_F(MorphPassTest, TravelSparksShowOnlyWhileATravelRuns) {
  const std::vector<render::classic::MorphPt> sparks{{{0, 0, 0, 0.1f}, {0.6f, 2.4f, 0, 1}}, {{0, 0, 0, 0.7f}, {1, 2, 0, 1}}};
  render::classic::IntroU u = morph_at(0.0f, 1.0f);
  u.morph[3] = 300.0f;
  u.mcam = {1.0f, 1.0f, 0.0f, 0.0f};
  u.anims[0] = {0.0f, 1.0f, 0.0f, 0.0f};
  EXPECT_EQ(draw(sparks, u, "vs_travel").total, 0.0f) << "progress 0: no travel";
  u.morph[0] = 0.5f;
  const Lit lit = draw(sparks, u, "vs_travel");
  EXPECT_GT(lit.total, 0.0f);
  EXPECT_EQ(lit.alpha, 0.0f);
}

}  // namespace
}  // namespace render_test
