// The output stage: exact hand-over at the ends of a wipe, the crossfade,
// the wipes, clip layer blends, and the cache of output pipelines.
#include <algorithm>
#include <cmath>

#include "render/detail/classic/output_stage.hpp"
#include "render/detail/records.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

namespace classic = render::classic;
using classic::ClipBlend;
using classic::OutKind;

// Draws single passes of the output stage on the GPU and compares the pixels read back with values
// worked out on the CPU. SetUp creates two scene images, fill writes them, and pass draws one kind
// of output over a target preloaded with known values; present is the short form for a scene
// change at a given weight. Expected images go through rounded where equality must be exact,
// because the textures keep half floats. A drawing test calls fill before its first pass, since
// the bound images get their content there. The pipeline cache test draws nothing.
constexpr std::uint32_t kOutW = 24, kOutH = 16;

// Alpha runs from 0.25 up to 0.75 and never reaches 1, so a pass that forces it opaque shows up.
// With seed 0.618 the first texel has v = 0.618 and holds about (0.618, 0.382, 0.854, 0.559).
std::vector<float> pattern(float seed) {
  std::vector<float> rgba;
  for (std::uint32_t y = 0; y < kOutH; ++y) {
    for (std::uint32_t x = 0; x < kOutW; ++x) {
      const float v = std::fmod(seed * (x * 7 + y * 13 + 1), 1.0f);
      rgba.insert(rgba.end(), {v, 1 - v, std::fmod(v * 3, 1.0f), 0.25f + 0.5f * v});
    }
  }
  return rgba;
}

class OutputStage : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    a_ = make_target(kOutW, kOutH);
    b_ = make_target(kOutW, kOutH);
    a_view_ = view_of(a_);
    b_view_ = view_of(b_);
  }

  void fill(const std::vector<float>& a, const std::vector<float>& b) {
    write_half(a_, a);
    write_half(b_, b);
  }

  // One output pass into a target holding `initial`.
  std::vector<float> pass(OutKind kind, render::Params params, const std::vector<float>& initial,
                          std::optional<double> blend_constant = std::nullopt) {
    // The target is new for each pass and written before the draw, so whatever blending keeps of
    // it can be compared with `initial`.
    auto target = make_target(kOutW, kOutH);
    write_half(target, initial);
    auto uniform = uniform_with(std::as_bytes(std::span(&params, 1)));
    auto group = post_group(uniform, a_view_, b_view_);
    auto pipeline = must(classic::output_pipeline(*pipelines_, device_, kind, gpu::TextureFormat::Rgba16Float));
    auto view = view_of(target);
    auto encoder = device_.create_command_encoder();
    classic::draw_fullscreen(encoder, view, classic::kKeep, pipeline, group, blend_constant);
    submit(encoder);
    return read_half(target);
  }

  std::vector<float> present(float weight, float wipe) {
    // The cast makes the aspect ratio 24 / 16 = 1.5; integer division would give 1.
    return pass(OutKind::present(), {{weight, wipe, 0.37f, float(kOutW) / kOutH}},
                std::vector<float>(kOutW * kOutH * 4));
  }

  gpu::Texture a_, b_;
  gpu::TextureView a_view_, b_view_;
};

// Sends each value through a half and back. 0.618, for example, becomes 1266 / 2048 = 0.61816,
// which a plain float comparison would call different.
std::vector<float> rounded(const std::vector<float>& values) {
  std::vector<float> out;
  for (float v : values) out.push_back(half_to_float(float_to_half(v)));
  return out;
}

// A finished wipe hands over the scene image byte for byte, alpha included.
TEST_F(OutputStage, EndsGiveExactTexelsForEveryWipe) {
  const auto a = pattern(0.618f), b = pattern(0.377f);
  fill(a, b);
  // 0 and 9 name no wipe and 2.6 needs rounding, yet the ends must be exact for them too. A weight
  // below 0 counts as 0.
  for (float wipe : {0.0f, 1.0f, 2.0f, 2.6f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 9.0f}) {
    EXPECT_EQ(present(0, wipe), rounded(a)) << "wipe " << wipe;
    EXPECT_EQ(present(1, wipe), rounded(b)) << "wipe " << wipe;
    EXPECT_EQ(present(-0.5f, wipe), rounded(a)) << "wipe " << wipe;
  }
}

TEST_F(OutputStage, HalfwayWithoutAWipeIsAPlainMix) {
  const auto a = rounded(pattern(0.618f)), b = rounded(pattern(0.377f));
  fill(a, b);
  std::vector<float> expected;
  // The mix is opaque although both inputs are translucent; only the exact ends carry the scene's
  // own alpha.
  for (std::size_t i = 0; i < a.size(); ++i) expected.push_back(i % 4 == 3 ? 1.0f : (a[i] + b[i]) / 2);
  // 0.4 rounds to 0, while 9 and -1 lie outside 1..7, so all four fall back to the plain mix.
  for (float wipe : {0.0f, 9.0f, 0.4f, -1.0f}) {
    auto got = present(0.5f, wipe);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], 1e-3f) << "wipe " << wipe;
  }
}

// Wipe indexes round to the nearest integer: 2.6 is the morph. On two flat
// images the morph mixes by the eased progress pushed toward the brighter
// new world.
TEST_F(OutputStage, IndexTwoPointSixIsTheMorph) {
  std::vector<float> a, b;
  for (std::uint32_t i = 0; i < kOutW * kOutH; ++i) {
    a.insert(a.end(), {0.2f, 0.2f, 0.2f, 1});
    b.insert(b.end(), {0.9f, 0.8f, 0.7f, 1});
  }
  fill(a, b);
  const float w = 0.4f;
  // For w = 0.4 the eased progress is 0.16 x 2.2 = 0.352. With lumas 0.2 and 0.82 the push adds
  // about 0.33, so k is about 0.68 and red ends near 0.68, where a plain mix gives 0.48.
  const float e = w * w * (3 - 2 * w);
  const float la = 0.2f, lb = 0.3f * 0.9f + 0.6f * 0.8f + 0.1f * 0.7f;
  const float k = std::clamp(e + (lb - la) * 0.6f * std::sin(3.14159f * e), 0.0f, 1.0f);
  auto morph = present(w, 2.6f);
  EXPECT_EQ(morph, present(w, 3.0f));
  const float expected[] = {0.2f + (0.9f - 0.2f) * k, 0.2f + (0.8f - 0.2f) * k, 0.2f + (0.7f - 0.2f) * k, 1};
  for (std::size_t i = 0; i < morph.size(); ++i) ASSERT_NEAR(morph[i], expected[i % 4], 2e-3f) << i;
  EXPECT_GT(std::abs(morph[0] - present(w, 0)[0]), 0.05f);
}

// Every wipe draws mid-way without a validation message, stays in 0..1 and
// is opaque.
TEST_F(OutputStage, EveryWipeDraws) {
  fill(pattern(0.618f), pattern(0.377f));
  for (int wipe = 1; wipe <= 7; ++wipe) {
    for (float w : {0.1f, 0.5f, 0.9f}) {
      auto got = present(w, static_cast<float>(wipe));
      for (std::size_t i = 0; i < got.size(); ++i) {
        // A NaN fails this comparison as well, so a broken division in a wipe is caught here.
        ASSERT_GE(got[i], 0.0f) << "wipe " << wipe;
        ASSERT_LE(got[i], 1.0f) << "wipe " << wipe;
        if (i % 4 == 3) {
          ASSERT_EQ(got[i], 1.0f);
        }
      }
    }
  }
}

TEST_F(OutputStage, ClipLayers) {
  const auto clip = rounded(pattern(0.618f));
  // Both inputs hold the clip, so the result does not depend on which of the two a clip pass
  // samples.
  fill(clip, clip);
  const auto initial = rounded(pattern(0.271f));
  for (auto blend : {ClipBlend::Over, ClipBlend::Add, ClipBlend::Screen}) {
    // Opacity 0 leaves the target as it was.
    EXPECT_EQ(pass(OutKind::clip(blend), {{0, 0, 0, 0}}, initial), initial);
    // At full opacity the colour changes and the alpha never does.
    auto drawn = pass(OutKind::clip(blend), {{1, 0, 0, 0}}, initial);
    for (std::size_t i = 3; i < drawn.size(); i += 4) ASSERT_EQ(drawn[i], initial[i]);
    EXPECT_NE(drawn, initial);
  }
  // Over: premultiplied clip colour plus the target scaled by 1 - clip alpha.
  auto over = pass(OutKind::clip(ClipBlend::Over), {{0.5f, 0, 0, 0}}, initial);
  // The clip's colour is not premultiplied in the texture. The first texel has alpha 0.559 x 0.5 =
  // 0.28, so red is about 0.618 x 0.28 + 0.271 x 0.72 = 0.368.
  const float alpha = clip[3] * 0.5f;
  EXPECT_NEAR(over[0], clip[0] * alpha + initial[0] * (1 - alpha), 2e-3f);
}

TEST_F(OutputStage, OnePipelinePerKindAndFormat) {
  // The cache is emptied on a copy, so the sizes below count from zero whatever other tests have
  // requested.
  classic::ScenePipelines pipelines = *pipelines_;
  pipelines.output_cache.clear();
  using gpu::TextureFormat;
  auto first = must(classic::output_pipeline(pipelines, device_, OutKind::present(), TextureFormat::Bgra8Unorm));
  auto again = must(classic::output_pipeline(pipelines, device_, OutKind::present(), TextureFormat::Bgra8Unorm));
  EXPECT_EQ(first, again);
  EXPECT_EQ(pipelines.output_cache.size(), 1u);
  auto over = must(classic::output_pipeline(pipelines, device_, OutKind::clip(ClipBlend::Over), TextureFormat::Bgra8Unorm));
  auto add = must(classic::output_pipeline(pipelines, device_, OutKind::clip(ClipBlend::Add), TextureFormat::Bgra8Unorm));
  EXPECT_NE(over, add);
  // Two clip blends in one format are two entries beside the present one; the repeated request
  // above added none.
  EXPECT_EQ(pipelines.output_cache.size(), 3u);
  must(classic::output_pipeline(pipelines, device_, OutKind::clip(ClipBlend::Over), TextureFormat::Rgba16Float));
  must(classic::output_pipeline(pipelines, device_, OutKind::present_mix(), TextureFormat::Bgra8Unorm));
  must(classic::output_pipeline(pipelines, device_, OutKind::present_add(), TextureFormat::Bgra8Unorm));
  // One known kind in a new format and two new kinds bring three more entries.
  EXPECT_EQ(pipelines.output_cache.size(), 6u);
  EXPECT_EQ(must(classic::output_pipeline(pipelines, device_, OutKind::clip(ClipBlend::Add), TextureFormat::Bgra8Unorm)),
            add);
}

// The mix and add kinds weigh the incoming pass by the blend constant.
TEST_F(OutputStage, PresentMixAndAddUseTheBlendConstant) {
  // Equal scene images at weight 0 make the incoming colour the same texels, alpha included, so
  // only the blend factors are under test.
  fill(pattern(0.618f), pattern(0.618f));
  const auto a = rounded(pattern(0.618f));
  const auto initial = rounded(pattern(0.271f));
  struct Case {
    OutKind kind;
    float keep;  // weight of what the target held
  };
  // Mix keeps 1 - 0.25 of the target and add keeps all of it: the first red is about 0.358 with
  // mix and 0.426 with add. Sums above 1 survive because the target is a float format.
  for (const auto& c : std::vector<Case>{{OutKind::present_mix(), 0.75f}, {OutKind::present_add(), 1.0f}}) {
    auto got = pass(c.kind, {{0, 0, 0, 1}}, initial, 0.25);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], 0.25f * a[i] + c.keep * initial[i], 2e-3f) << i;
  }
}

}  // namespace
}  // namespace render_test
