// The effect program's depth claim and shared helpers, evaluated on
// lavapipe by a small compute program (tests/shaders/vfx_probe.glsl,
// compiled after the shipped effect text) against their definitions.
#include <cmath>
#include <cstring>
#include <numbers>

#include "cine_fixture.hpp"
#include "render_test_shaders/vfx_probe.hpp"

namespace render_test {
namespace {

using render::cine::Vec4;

// Runs the effect shader's helpers one call at a time on the GPU and checks their results against
// values worked out on the CPU. A test lists its cases, each a helper number with two argument
// vectors; probe() uploads the list, dispatches one workgroup per case and reads back one Vec4 for
// each. Expectations pick results by position, so a case inserted into a list shifts the indices
// of the checks after it.
enum Helper : std::uint32_t {
  // The number itself travels to the shader in head[0]. Names after the first count up from 0, so
  // inserting or reordering one changes what the later ones send.
  kFocusDepth = 0, kHash3, kNoise3, kFbm3, kFbm2, kWin, kDither, kRainbow, kSrgbEncode, kRot3, kHash1
};

// Uploaded as raw bytes, so member order and sizes are the layout the shader reads. Only the first
// word of head is used; the other three pad it to 16 bytes.
struct VfxProbeCase {
  std::array<std::uint32_t, 4> head{};
  Vec4 a{}, b{};
};

VfxProbeCase vfx_with(Helper h, Vec4 a, Vec4 b = {}) { return {{h, 0, 0, 0}, a, b}; }

class VfxProgramTest : public CineGpuTest {
 protected:
  std::vector<Vec4> probe(const std::vector<VfxProbeCase>& cases) {
    using enum gpu::BufferUsageBit;
    struct Layouts {
      gpu::BindGroupLayout none, probe;
      gpu::ComputePipeline pipeline;
    };
    // The program's own groups are not read by the helpers: empty layouts hold their places.
    static const auto* layouts = [] {
      const auto compute = gpu::ShaderStageBit::Compute;
      // Built on the first call and shared by later ones. It is never deleted, so no GPU object in
      // it is destroyed during static teardown.
      auto* l = new Layouts;
      l->none = must(device_.create_bind_group_layout({"vfx probe none", {}}));
      l->probe = must(device_.create_bind_group_layout(
          {"vfx probe",
           {{0, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
            {1, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
      // The position in this list is the group number: the probe's buffers are group 2, behind two
      // empty groups, and the set_bind_group calls below must agree.
      auto layout = must(device_.create_pipeline_layout({"vfx probe", {&l->none, &l->none, &l->probe}}));
      auto module = must(device_.create_shader_module({"vfx probe", vfx_probe_shaders::vfx_probe_comp()}));
      l->pipeline = must(device_.create_compute_pipeline({"vfx probe", &layout, &module, "main"}));
      return l;
    }();
    const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
    auto results = must(device_.create_buffer({"vfx probe results", cases.size() * sizeof(Vec4), Storage | CopySrc}));
    auto none = must(device_.create_bind_group({"vfx probe none", &layouts->none, {}}));
    auto group = must(device_.create_bind_group(
        {"vfx probe", &layouts->probe, {{0, gpu::BufferBinding{&cases_buffer}}, {1, gpu::BufferBinding{&results}}}}));
    auto encoder = device_.create_command_encoder();
    auto compute = encoder.begin_compute_pass();
    compute.set_pipeline(layouts->pipeline);
    // The pipeline layout declares groups 0 and 1, so they are bound even though they hold
    // nothing.
    compute.set_bind_group(0, none);
    compute.set_bind_group(1, none);
    compute.set_bind_group(2, group);
    compute.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()), 1, 1);
    compute.end();
    submit(encoder);
    const std::vector<std::byte> bytes = read_buffer(results);
    std::vector<Vec4> out(cases.size());
    // The readback is untyped bytes, so it is copied into a vector already sized to one Vec4 per
    // case.
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vec4));
    return out;
  }
};

TEST_F(VfxProgramTest, TheDepthOfFieldClaimFollowsCoverageKindAndLimits) {
  struct Case {
    const char* what;
    float kind;
    Vec4 colour;
    float view, scene, expected;
  };
  // Coverage mixes inverse depths, not depths: brightness 0.5 at 2 before a scene at 10 gives 1 /
  // (0.05 + 0.25) = 3.33, where a plain average would give 6.
  const Case cases[] = {
      {"a bright lens leak claims nothing", 14, {4, 4, 4, 0}, 1.0f, 10.0f, 10.0f},
      {"a leak's window reaches 14.4", 14.4f, {4, 4, 4, 1}, 1.0f, 10.0f, 10.0f},
      {"an opaque effect claims its own depth", 2, {0, 0, 0, 1}, 3.0f, 10.0f, 3.0f},
      {"an additive effect claims in proportion to its brightness", 1, {0.5f, 0.5f, 0.5f, 0}, 2.0f, 10.0f,
       1.0f / (0.5f / 10.0f + 0.5f / 2.0f)},
      {"a quarter as bright, a quarter of the way", 1, {0.25f, 0.25f, 0.25f, 0}, 2.0f, 10.0f,
       1.0f / (0.75f / 10.0f + 0.25f / 2.0f)},
      {"brightness past 1 counts as full coverage", 3, {3, 3, 3, 0}, 2.0f, 10.0f, 2.0f},
      {"the fractal claims 2.6 m wherever it is", 6, {1, 1, 1, 0}, 40.0f, 100.0f, 2.6f},
      {"the fractal's window is ±0.5", 6.4f, {1, 1, 1, 0}, 40.0f, 100.0f, 2.6f},
      {"a ring lattice claims its own depth", 7, {1, 1, 1, 0}, 40.0f, 100.0f, 40.0f},
      {"an effect behind the eye counts as 5 cm away", 0, {0, 0, 0, 1}, -1.0f, 10.0f, 0.05f},
      {"the sky stays where it is", 0, {0, 0, 0, 0}, 1.0f, 1e4f, 1e4f},
      {"a depth past the half float's range is held at 65504", 0, {0, 0, 0, 0}, 1.0f, 1e6f, 65504.0f},
  };
  std::vector<VfxProbeCase> probes;
  // The colour goes in a; kind, view depth and scene depth share b, in that order.
  for (const Case& c : cases) probes.push_back(vfx_with(kFocusDepth, c.colour, {c.kind, c.view, c.scene, 0}));
  const std::vector<Vec4> got = probe(probes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The tolerance is relative because expected depths run from 0.05 to 65504.
    EXPECT_NEAR(got[i][0], cases[i].expected, cases[i].expected * 1e-5f) << cases[i].what;
  }
}

// The CPU reference for kHash3. Its fract subtracts the floor, so negative input still lands in 0
// to 1: y = -2 gives -0.2062, which becomes 0.7938.
float hash3(float x, float y, float z) {
  const auto fract = [](float v) { return v - std::floor(v); };
  float qx = fract(x * 0.1031f), qy = fract(y * 0.1031f), qz = fract(z * 0.1031f);
  // d must be taken from all three values before any of them is shifted by it.
  const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
  qx += d;
  qy += d;
  qz += d;
  return fract((qx + qy) * qz);
}

TEST_F(VfxProgramTest, TheNoiseHelpersKeepTheirDefinitions) {
  const std::vector<Vec4> got = probe({
      vfx_with(kHash3, {3, -2, 7, 0}),          // 0
      vfx_with(kNoise3, {3, -2, 7, 0}),         // 1: a lattice point is its hash
      vfx_with(kNoise3, {3.5f, -1.5f, 7.5f, 0}),  // 2: the cell's middle is the corners' mean
      vfx_with(kNoise3, {0.3f, 0.6f, 0.2f, 0}),   // 3
      vfx_with(kNoise3, {0.3f * 2.03f + 17, 0.6f * 2.03f + 17, 0.2f * 2.03f + 17, 0}),
      vfx_with(kNoise3, {0.3f * 4.11f + 31, 0.6f * 4.11f + 31, 0.2f * 4.11f + 31, 0}),
      vfx_with(kFbm3, {0.3f, 0.6f, 0.2f, 0}),     // 6
      vfx_with(kFbm3, {0.3f, 0.6f, 0.5f, 0}),     // 7
      vfx_with(kFbm2, {0.3f, 0.6f, 0, 0}),        // 8: fbm3 at z 0.5
  });
  EXPECT_NEAR(got[0][0], hash3(3, -2, 7), 1e-5f);
  EXPECT_NEAR(got[1][0], hash3(3, -2, 7), 1e-5f);
  float mean = 0;
  // The eight corners of the cell around (3.5, -1.5, 7.5); y runs from -2 to -1 because
  // floor(-1.5) is -2.
  for (float x : {3.0f, 4.0f})
    for (float y : {-2.0f, -1.0f})
      for (float z : {7.0f, 8.0f}) mean += hash3(x, y, z) / 8.0f;
  EXPECT_NEAR(got[2][0], mean, 1e-5f);
  // Results 3 to 5 are the three octaves sampled separately at the scaled and offset points; their
  // weights add up to 1.
  EXPECT_NEAR(got[6][0], got[3][0] * 0.55f + got[4][0] * 0.28f + got[5][0] * 0.17f, 1e-5f);
  // Exact equality holds only if both calls do the same arithmetic.
  EXPECT_EQ(got[8][0], got[7][0]);
}

TEST_F(VfxProgramTest, TheShapingHelpersKeepTheirDefinitions) {
  const std::vector<Vec4> got = probe({
      vfx_with(kWin, {0, 0, 0, 0}), vfx_with(kWin, {1, 0, 0, 0}), vfx_with(kWin, {-1, 0, 0, 0}),
      vfx_with(kWin, {0.5f, 0, 0, 0}), vfx_with(kWin, {2, 0, 0, 0}),                     // 0 to 4
      vfx_with(kSrgbEncode, {0.002f, 0, 0, 0}), vfx_with(kSrgbEncode, {0.5f, 0, 0, 0}),  // 5, 6
      vfx_with(kRainbow, {0.25f, 0, 0, 0}),                                              // 7
      vfx_with(kRot3, {1, 0, 0, 0}, {0, 0, 1, std::numbers::pi_v<float> / 2}),           // 8
      vfx_with(kRot3, {0, 0, 2, 0}, {0, 0, 1, 1.3f}),                                    // 9: along the axis
      vfx_with(kDither, {17, 5, 0, 0}),                                                  // 10
      vfx_with(kHash1, {1, 0, 0, 0}),                                                    // 11
  });
  EXPECT_EQ(got[0][0], 1.0f);
  EXPECT_EQ(got[1][0], 0.0f);
  EXPECT_EQ(got[2][0], 0.0f);
  // (1 - 0.5²)³ = 0.75³ = 0.421875.
  EXPECT_NEAR(got[3][0], 0.421875f, 1e-6f);
  // Outside ±1 the window must be cut to zero; the bare cubic would give (1 - 4)³ = -27 at 2.
  EXPECT_EQ(got[4][0], 0.0f);
  // 0.002 lies on the linear part of the sRGB curve, 0.5 on the power part, so both branches are
  // checked.
  EXPECT_NEAR(got[5][0], 12.92f * 0.002f, 1e-6f);
  EXPECT_NEAR(got[6][0], 1.055f * std::pow(0.5f, 1.0f / 2.4f) - 0.055f, 1e-5f);
  for (int c = 0; c < 3; ++c) {
    const float offset = std::array{0.0f, 0.33f, 0.67f}[static_cast<std::size_t>(c)];
    EXPECT_NEAR(got[7][static_cast<std::size_t>(c)], 0.5f + 0.5f * std::cos(6.2832f * (0.25f + offset)), 1e-5f);
  }
  // A quarter turn about z takes +x to +y, which pins the direction of rotation: the opposite
  // sense would give -1.
  EXPECT_NEAR(got[8][0], 0.0f, 1e-6f);
  EXPECT_NEAR(got[8][1], 1.0f, 1e-6f);
  EXPECT_NEAR(got[8][2], 0.0f, 1e-6f);
  EXPECT_NEAR(got[9][2], 2.0f, 1e-6f);
  // For pixel (17, 5) the inner fraction is about 0.17007 and ign about 9.0106, so the expected
  // factor is 1 + (0.0106 - 0.5) * 0.06, about 0.9706.
  const float ign = 52.9829189f * (17 * 0.06711056f + 5 * 0.00583715f - std::floor(17 * 0.06711056f + 5 * 0.00583715f));
  EXPECT_NEAR(got[10][0], 1.0f + (ign - std::floor(ign) - 0.5f) * 0.06f, 1e-4f);
  // At 1 the sine's argument rounds alike with or without a fused multiply;
  // its large multiplier still leaves the last digits to the device's sine.
  const float s = std::sin(127.1f + 311.7f) * 43758.5453f;
  // The multiplier magnifies any sine error by 43758, so 0.02 allows the device's sine to be off
  // by only about 4.6e-7.
  EXPECT_NEAR(got[11][0], s - std::floor(s), 0.02f);
}

}  // namespace
}  // namespace render_test
