// The cinematic frame targets: their sizes from the one size function, one
// real creation on lavapipe, and what a view keeps or drops between frames.
#include <cmath>
#include <limits>
#include <map>

#include "cine_fixture.hpp"
#include "render/detail/cine/view_targets.hpp"

namespace render_test {
namespace {

using render::cine::CineTargetSizes;
using render::cine::TargetSize;

// Sizes only, with no device. Each bloom level is half the one before, rounded down and at least
// 1: 135 gives 67, then 33, then 16.
TEST(CineTargetSizes, FollowTheInternalSize) {
  struct Case {
    std::uint32_t width, height;
    std::array<TargetSize, 6> bloom;
    TargetSize full, half;
    std::uint64_t accum_bytes, estimate;
  };
  // The estimate is 60 bytes a pixel, 24 for each whole four pixels, 16'777'216 fixed and 8 for
  // each bloom texel. For 3 x 1 that is 180 + 0 + 16'777'216 + 48, as 3 / 4 is 0 in integers. The
  // accumulation buffer takes 4 bytes a pixel and at least 16. A width of 0 still gives 16
  // although the full target is 1 x 8, so the bytes come from the size before it is raised to 1.
  const Case cases[] = {
      {1920, 1080, {{{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}}}, {1920, 1080}, {960, 540},
       8'294'400, 159'162'016},
      {3, 1, {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}, {3, 1}, {1, 1}, 16, 180 + 16'777'216 + 48},
      {0, 8, {{{1, 4}, {1, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}, {1, 8}, {1, 4}, 16, 16'777'216 + 8 * (4 + 2 + 4)},
      {2, 2, {{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}, {2, 2}, {1, 1}, 16, 240 + 24 + 16'777'216 + 48},
      {3840, 2160, {{{1920, 1080}, {960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}}}, {3840, 2160},
       {1920, 1080}, 33'177'600,
       3840ull * 2160 * 60 + 3840ull * 2160 / 4 * 24 + 16'777'216 + 8ull * (2073600 + 518400 + 129600 + 32400 + 8040 + 1980)},
  };
  for (const Case& c : cases) {
    const CineTargetSizes s = render::cine::cine_target_sizes(c.width, c.height);
    EXPECT_EQ(s.bloom, c.bloom) << c.width << "x" << c.height;
    EXPECT_EQ(s.full, c.full) << c.width << "x" << c.height;
    EXPECT_EQ(s.half, c.half) << c.width << "x" << c.height;
    EXPECT_EQ(s.accum_bytes, c.accum_bytes) << c.width << "x" << c.height;
    EXPECT_EQ(s.memory_estimate, c.estimate) << c.width << "x" << c.height;
  }
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so the function has
// to settle these cases before it casts.
TEST(InnerLightSize, SaturatesTheUniformsFloats) {
  struct Case {
    float sx, sy;
    TargetSize size, open, shaft;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Fractions are cut off, negative values and NaN give 0, and 1e20 stops at the largest 32-bit
  // value. The open target is then half and the shaft a quarter of that, each at least 1: 100
  // gives 50 and 25, while 0 gives 1 and 1.
  const Case cases[] = {
      {100.7f, 0.5f, {100, 0}, {50, 1}, {25, 1}},
      {-3.0f, nan, {0, 0}, {1, 1}, {1, 1}},
      {1e20f, 1920.0f, {4294967295u, 1920}, {2147483647u, 960}, {1073741823u, 480}},
  };
  for (const Case& c : cases) {
    const TargetSize size = render::cine::inner_light_size(c.sx, c.sy);
    EXPECT_EQ(size, c.size) << c.sx << " " << c.sy;
    const auto sizes = render::cine::inner_target_sizes(size);
    EXPECT_EQ(sizes.open, c.open) << c.sx << " " << c.sy;
    EXPECT_EQ(sizes.shaft, c.shaft) << c.sx << " " << c.sy;
  }
}

TEST(CineViewTargetsDeathTest, GroupsWithoutTargetsStopTheProgram) {
  render::cine::CineViewTargets view;
  const render::cine::CinePipelines set{};
  // Runs in a child process, so the exit with code 101 doesn't end the test run. The message on
  // stderr must contain "targets". An empty device is enough, because the missing targets have to
  // be noticed first.
  EXPECT_EXIT((void)view.ensure_groups(gpu::Device{}, set, {}), ::testing::ExitedWithCode(101), "targets");
}

class CineTargetsTest : public CineGpuTest {
 protected:
  render::cine::CineResources& buffers() {
    // Made by the first test that asks and deliberately not deleted, so no destructor runs at
    // program exit. The buffers belong to that test's device, and later users have to work on the
    // same one.
    static auto* made = new render::cine::CineResources(must(render::cine::CineResources::create(device_)));
    return *made;
  }
  // A new view for each caller, so groups, inner targets and the previous camera never carry over
  // from one test to the next.
  render::cine::CineViewTargets view() { return must(render::cine::CineViewTargets::create(device_)); }
};

// Both sides are odd, so the half-size targets show the rounding: 33 x 7 gives 16 x 3.
TEST_F(CineTargetsTest, MadeWithTheirSizesFormatsAndUses) {
  const auto t = must(render::cine::CineTargets::create(device_, 33, 7));
  const auto sizes = render::cine::cine_target_sizes(33, 7);
  for (std::size_t k = 0; k < t.bloom.size(); ++k) {
    EXPECT_EQ((TargetSize{t.bloom[k].texture.width(), t.bloom[k].texture.height()}), sizes.bloom[k]) << k;
  }
  using enum gpu::TextureUsageBit;
  using gpu::TextureFormat;
  // The image pointers borrow from the targets created above, which have to outlive the table.
  struct Made {
    const render::GpuImage* image;
    const char* label;
    TargetSize size;
    TextureFormat format;
    gpu::TextureUsage usage;
  };
  // The usages are compared for equality, so a flag too many fails just like a missing one. In
  // this table only the depth target adds CopySrc.
  const gpu::TextureUsage drawn = TextureBinding | RenderAttachment;
  // The shadow map stays 2048 x 2048 whatever the frame size. At 4 bytes a texel that is the fixed
  // 16'777'216 bytes in the memory estimate.
  const Made made[] = {
      {&t.hdr, "cine hdr", {33, 7}, TextureFormat::Rgba16Float, drawn},
      {&t.hdr_b, "cine hdr b", {33, 7}, TextureFormat::Rgba16Float, drawn},
      {&t.history[1], "cine history", {33, 7}, TextureFormat::Rgba16Float, drawn},
      {&t.depth, "cine depth", {33, 7}, TextureFormat::Depth32Float, drawn | CopySrc},
      {&t.linear_depth, "cine linear depth", {33, 7}, TextureFormat::R32Float, drawn},
      {&t.vfx_depth, "cine vfx depth", {33, 7}, TextureFormat::R16Float, drawn},
      {&t.fog_b, "cine fog b", {16, 3}, TextureFormat::Rgba16Float, drawn},
      {&t.shadow, "cine shadow", {2048, 2048}, TextureFormat::Depth32Float, drawn},
      {&t.glow, "cine glow", {16, 3}, TextureFormat::Rgba16Float, drawn},
  };
  for (const Made& m : made) {
    EXPECT_EQ(m.image->texture.label(), m.label);
    EXPECT_EQ((TargetSize{m.image->texture.width(), m.image->texture.height()}), m.size) << m.label;
    EXPECT_EQ(m.image->texture.format(), m.format) << m.label;
    EXPECT_EQ(m.image->texture.usage(), m.usage) << m.label;
  }
  for (const gpu::Buffer& accum : t.accum) EXPECT_EQ(accum.size(), 33u * 7 * 4);
  EXPECT_EQ(t.memory_estimate, sizes.memory_estimate);
  // Comparing addresses shows that the call hands out the stored view itself and not a copy.
  EXPECT_EQ(&t.image(2), &t.history[0].view);
}

TEST_F(CineTargetsTest, KeptAtOneSizeAndRemadeWithEverythingOverThemOnAChange) {
  auto v = view();
  // True means the targets were built. The test stops otherwise, since the lines below reach
  // through v.targets.
  ASSERT_TRUE(must(v.ensure_targets(device_, 40, 20)));
  // Comes after the targets, because groups asked for without them end the program.
  must(v.ensure_groups(device_, set(), {&buffers(), nullptr}));
  auto& coverage = v.coverage;
  auto encoder = device_.create_command_encoder();
  // Run once so that the coverage textures and pipeline exist. Otherwise the checks after the size
  // change would prove nothing.
  must(render::cine::coverage_pass(coverage, device_, encoder, v.targets->depth.texture, 40, 20));
  submit(encoder);
  const render::cine::InnerGroupInputs inner{&buffers().frame, &set().dummy.view};
  must(v.ensure_inner_targets(device_, set(), {40, 20}, inner));
  // Set by hand, so that both keeping it and dropping it can be seen.
  v.previous_camera = identity();
  // A copy of the handle, compared later to tell a kept texture from a new one of the same size.
  const gpu::Texture hdr = v.targets->hdr.texture;

  EXPECT_FALSE(must(v.ensure_targets(device_, 40, 20))) << "the same size builds nothing";
  EXPECT_TRUE(v.targets->hdr.texture == hdr);
  EXPECT_TRUE(v.groups && v.coverage.textures && v.inner && v.previous_camera);

  // One row more is enough to rebuild. All that was made over the old targets has to go with them,
  // or it would still point at the old textures.
  EXPECT_TRUE(must(v.ensure_targets(device_, 40, 21)));
  EXPECT_EQ(v.targets->hdr.texture.height(), 21u);
  EXPECT_FALSE(v.groups);
  EXPECT_FALSE(v.coverage.textures) << "the coverage textures are made again on their next use";
  EXPECT_TRUE(v.coverage.pipeline.pipeline) << "the coverage pipeline stays";
  EXPECT_FALSE(v.inner);
  EXPECT_FALSE(v.previous_camera);
  // The groups can be made again over the new targets, with one bloom group for each of the six
  // levels.
  must(v.ensure_groups(device_, set(), {&buffers(), nullptr}));
  EXPECT_EQ(v.groups->bloom.size(), 6u);
}

TEST_F(CineTargetsTest, InnerTargetsRemadeOnlyForAnotherSize) {
  auto v = view();
  must(v.ensure_targets(device_, 64, 36));
  const render::cine::InnerGroupInputs inner{&buffers().frame, &set().dummy.view};
  must(v.ensure_inner_targets(device_, set(), render::cine::inner_light_size(100.7f, 0.5f), inner));
  EXPECT_EQ(v.inner->targets.open.texture.width(), 50u);
  EXPECT_EQ(v.inner->targets.open.texture.height(), 1u);
  EXPECT_EQ(v.inner->targets.shaft[1].texture.width(), 25u);
  EXPECT_EQ(v.inner->targets.shaft[1].texture.label(), "inner shaft b");
  const gpu::Texture open = v.inner->targets.open.texture;
  // The sizes 100.7 and 0.5 came out as 100 x 0 above, so this asks for the same size and the
  // texture must stay, even though the zero height was raised to 1 in the target.
  must(v.ensure_inner_targets(device_, set(), {100, 0}, inner));
  EXPECT_TRUE(v.inner->targets.open.texture == open);
  must(v.ensure_inner_targets(device_, set(), {64, 36}, inner));
  EXPECT_EQ(v.inner->targets.open.texture.width(), 32u);
}

// Covers a name that isn't in the map, a name differing only in case, no name, a null mesh and
// indices past the end. None of them may make the call fail.
TEST_F(CineTargetsTest, AModelDrawWithoutItsTextureGetsTheDummyViewAndIsStillBuilt) {
  auto v = view();
  must(v.ensure_targets(device_, 16, 16));
  must(v.ensure_groups(device_, set(), {&buffers(), nullptr}));
  std::map<std::string, render::GpuImage, std::less<>> textures;
  gpu::Texture paint = make_target(1, 1);
  textures.emplace("paint.png", render::GpuImage{paint, view_of(paint), 0});
  const std::vector<render::cine::MaterialTextureNames> materials{{"paint.png", "missing.png"}, {"Paint.png", std::nullopt}};
  const std::vector<const render::models::MeshGpu*> meshes{nullptr};
  // The 5 and the 9 of the last draw lie past the end of both lists, which hold one mesh and two
  // materials.
  const std::vector<render::cine::ModelDraw> draws{{0, 0, 0}, {0, 3, 1}, {5, 0, 9}};
  must(v.ensure_model_groups(device_, set(), draws, {meshes, materials, &textures}));
  // One entry for each draw, so a draw with something missing isn't skipped and the groups stay in
  // step with the draws.
  EXPECT_EQ(v.model_groups.size(), draws.size());
  // The model groups are dropped on a size change too, so they have to be asked for again after
  // it.
  EXPECT_TRUE(must(v.ensure_targets(device_, 16, 17)));
  EXPECT_TRUE(v.model_groups.empty());
}

}  // namespace
}  // namespace render_test
