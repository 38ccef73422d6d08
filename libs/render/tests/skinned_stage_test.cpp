// Skinned characters on the stage's renderer at 96 x 54 on lavapipe: a
// figure (a GLB file the test writes) whose clip swings its upper half is
// drawn in the pose of the frame's time, not at rest; two models showing
// the one loaded figure at different clip times each show their own pose;
// bone drivers and a mixed clip pose it as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "core/scene.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/gltf_figure.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::skinned_stage {
namespace {

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;

// A model element of the figure at x with the members `more`.
std::string figure(float x, const std::string& more) {
  return R"({"type":"model","src":"figure.glb","color":2,"glow":0.8,"transform":{"position":[)" + std::to_string(x) + R"(,0,0]})" + more +
         "}";
}

std::string stage(const std::vector<std::string>& models) {
  std::string text =
      R"({"name":"figures","seed":5,"palette":["#000000","#ffffff","#ff4010"],)"
      R"("camera":{"mode":"static","distance":2.8,"height":0,"shake":0},)"
      R"("elements":[{"type":"light","kind":"sun","position":[1,2,6],"intensity":5})";
  for (const std::string& model : models) text += "," + model;
  return text + "]}";
}

// A quiet song at 120 bpm: the clip's two seconds span four beats.
constexpr auto song_at = small_frames::quiet_song_at;

// The swing's clip, the clip at half speed, and none.
const std::string kSwing = R"(,"clip":"swing")";
const std::string kHalfSpeed = R"(,"clip":"swing","clip_speed":0.5)";
const std::string kAtRest;

class SkinnedStage : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    test_support::gltf::write_swinging_figure(assets_.path() / "figure.glb");
  }

  // The frames of `scene` at the song times `times`, on a renderer of its
  // own; the last one's picture.
  std::vector<float> picture(const std::string& scene, std::initializer_list<float> times) {
    auto clock = std::make_shared<test_support::HeldClock>();
    render::RendererCore renderer =
        must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock, .cine_share = cine_share()}));
    const auto read = core::scene::read_scene(scene);
    EXPECT_TRUE(read) << read.error().message;
    must(renderer.set_scene(gpu(), *read, assets_.path(), 0.0f));
    const gpu::Texture target = make_target(kW, kH);
    for (const float t : times) must(renderer.render(gpu(), song_at(t), view_of(target)));
    return read_half(target);
  }
  std::vector<float> picture(const std::string& scene, float t) { return picture(scene, {t}); }

  ::testing::AssertionResult golden(const std::string& name, const std::vector<float>& picture) {
    auto pixels = encoded(picture);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return test_support::matches_golden(name, kW, kH, pixels, {.levels = 3, .share = 0.004});
  }

  test_support::TempDir assets_;
};

// The largest colour difference over the columns [x0, x1).
float largest_column_difference(const std::vector<float>& a, const std::vector<float>& b, std::uint32_t x0 = 0,
                         std::uint32_t x1 = kW) {
  float most = 0.0f;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      for (std::uint32_t c = 0; c < 3; ++c) {
        const std::size_t i = 4 * (std::size_t{y} * kW + x) + c;
        most = std::max(most, std::abs(a.at(i) - b.at(i)));
      }
    }
  }
  return most;
}

// The share of pixels over the columns [x0, x1) whose colour differs by more than 0.05.
float changed_share(const std::vector<float>& a, const std::vector<float>& b, std::uint32_t x0 = 0,
                    std::uint32_t x1 = kW) {
  std::size_t changed = 0;
  for (std::uint32_t y = 0; y < kH; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      const std::size_t i = 4 * (std::size_t{y} * kW + x);
      const bool differs = std::abs(a.at(i) - b.at(i)) > 0.05f || std::abs(a.at(i + 1) - b.at(i + 1)) > 0.05f ||
                           std::abs(a.at(i + 2) - b.at(i + 2)) > 0.05f;
      changed += differs ? 1 : 0;
    }
  }
  return static_cast<float>(changed) / static_cast<float>(kH * (x1 - x0));
}

TEST_F(SkinnedStage, AFigureIsDrawnInThePoseOfItsClip) {
  const std::string swinging = stage({figure(0.0f, kSwing)});
  const std::vector<float> right = picture(swinging, 0.5f);  // the chest turned +62 degrees
  const std::vector<float> left = picture(swinging, 1.5f);   // and -62 degrees
  // The figure without a clip, at the same times (the sky moves with the song).
  const std::string standing = stage({figure(0.0f, kAtRest)});
  EXPECT_TRUE(golden("skinned-figure-swing-right", right));
  EXPECT_TRUE(golden("skinned-figure-swing-left", left));
  EXPECT_GT(changed_share(right, left), 0.02f) << "two times of the clip, two poses";
  EXPECT_GT(changed_share(right, picture(standing, 0.5f)), 0.01f) << "the rest pose is not what is drawn";
  EXPECT_GT(changed_share(left, picture(standing, 1.5f)), 0.01f) << "the rest pose is not what is drawn";
  // At the clip's start the figure stands as at rest.
  EXPECT_LT(largest_column_difference(picture(swinging, 0.0f), picture(standing, 0.0f)), 0.02f);
}

TEST_F(SkinnedStage, TwoModelsShowingOneFigureEachKeepTheirOwnPose) {
  // At 1.5 s the clip at full speed has the chest at -62 degrees, the one
  // at half speed at +31 degrees.
  constexpr float kT = 1.5f;
  const std::vector<float> both = picture(stage({figure(-1.1f, kSwing), figure(1.1f, kHalfSpeed)}), kT);
  const std::vector<float> full_alone = picture(stage({figure(-1.1f, kSwing)}), kT);
  const std::vector<float> half_alone = picture(stage({figure(1.1f, kHalfSpeed)}), kT);
  EXPECT_TRUE(golden("skinned-figure-two-poses", both));
  constexpr std::uint32_t kMiddle = kW / 2;
  EXPECT_LT(changed_share(both, full_alone, 0, kMiddle), 0.01f) << "the left figure in its own pose";
  EXPECT_LT(changed_share(both, half_alone, kMiddle, kW), 0.01f) << "the right figure in its own pose";
  // Each pose is its own: the right figure drawn in the left one's pose would not match.
  const std::vector<float> full_right = picture(stage({figure(1.1f, kSwing)}), kT);
  EXPECT_GT(changed_share(full_right, half_alone, kMiddle, kW), 0.02f);
}

// The model's animation settings pose the figure too: a chest swaying on
// the beat, a chest turned to look at the camera, each eased in by its
// spring over the frames up to half a second (beat 1, where the sway is at
// its widest), and the swing mixed in at full weight, which is the swing's
// own pose.
TEST_F(SkinnedStage, BoneDriversAndAMixedClipPoseTheFigure) {
  constexpr float kT = 0.5f;
  const std::vector<float> standing = picture(stage({figure(0.0f, kAtRest)}), kT);
  const std::vector<float> swinging = picture(stage({figure(0.0f, kSwing)}), kT);
  const struct {
    const char* name;
    std::string anim;
  } cases[] = {
      {"sway", R"(,"anim":{"bones":[{"bone":"chest","drive":"sway","axis":[0,0,1],"amp_deg":45,"max_deg":45,)"
               R"("smooth":0.01}]})"},
      {"look at the camera", R"(,"anim":{"bones":[{"bone":"chest","drive":"look_at","aim":[0,1,0],"max_deg":45,)"
                             R"("smooth":0.01}]})"},
  };
  for (const auto& c : cases) {
    const std::vector<float> posed =
        picture(stage({figure(0.0f, c.anim)}), {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, kT});
    EXPECT_GT(changed_share(posed, standing), 0.01f) << c.name;
  }
  const std::vector<float> mixed = picture(stage({figure(0.0f, R"(,"anim":{"mix":{"clip":"swing","weight":1}})")}), kT);
  EXPECT_LT(largest_column_difference(mixed, swinging), 0.02f) << "the mix at full weight is the clip's pose";
}

}  // namespace
}  // namespace render_test::skinned_stage
