// A subject swap asked by the director's script, through the stage's
// renderer and its cinematic frames on lavapipe at 96 x 54: a warm ball head
// with a head rig and an alternative subject, a smaller green ball. The
// `swap alt` line written into the scene's director file starts the swap on
// the next bar line; its morph sparks fly while the face eases, and after it
// the other subject stands in the slot. The morph and the frame after the
// swap are compared with their goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "core/subject.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/eventually.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::swap_frame {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;

// The head turns on a neck below its middle: the frame tracks that face.
std::string scene_text(bool neck) {
  return R"({"name":"swap","seed":3,"palette":["#000000","#ffffff","#30c0ff","#ff3060"],)"
         R"("camera":{"mode":"static","distance":3.2,"height":0,"shake":0},)"
         R"("elements":[{"type":"light","kind":"sun","position":[2,3,6],"intensity":2},)"
         R"({"type":"model","src":"head.glb","face":{"grid":1.5,"cells":10,"color":2,"accent":3,)" +
         std::string(neck ? R"("neck":[0,-0.6,0],)" : "") +
         R"("deform":{"sweep":0},"holes":{"max_open":0}}}],)"
         R"("subjects":[{"id":"alt","src":"alt.glb","bars":1,"transform":{"position":[0.3,0,0],"scale":0.7}}]})";
}

// 120 bpm: beat = 2 t.
core::features::MusicFrame song_at(float t) {
  core::features::MusicFrame m = small_frames::quiet_song_at(t);
  m.energy = 0.6f;
  return m;
}

class SubjectSwapFrameTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    small_frames::write_ball(assets_.path() / "head.glb", {200, 170, 150});
    small_frames::write_ball(assets_.path() / "alt.glb", {60, 220, 90});
    fs::create_directories(assets_.path() / ".engine-cmd");
    target_ = make_target(kW, kH);
  }
  void TearDown() override {
    renderer_.reset();
    target_.reset();
    RenderGpuTest::TearDown();
  }

  render::RendererCore& renderer() {
    if (!renderer_) renderer_ = must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()}));
    return *renderer_;
  }
  render::SceneSlot& on_screen() { return renderer().slot(renderer().shown()); }

  core::scene::Scene set(bool neck) {
    auto stage = core::scene::read_scene(scene_text(neck));
    EXPECT_TRUE(stage) << stage.error().message;
    must(renderer().set_scene(gpu(), *stage, assets_.path(), 0.0f));
    return *stage;
  }
  std::vector<float> frame(float t) {
    clock_->advance(std::chrono::milliseconds(100));
    must(renderer().render(gpu(), song_at(t), view_of(*target_)));
    return read_half(*target_);
  }
  std::vector<std::uint8_t> opaque(const std::vector<float>& picture) {
    auto pixels = encoded(picture);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
  }

  test_support::TempDir assets_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::optional<render::RendererCore> renderer_;
  std::optional<gpu::Texture> target_;
};

TEST_F(SubjectSwapFrameTest, TheTrackedFaceIsTheFaceWithAHeadRig) {
  set(false);
  EXPECT_FALSE(on_screen().cine_scene->sparks_face) << "no head rig: the sparks keep the layer's framing";
  set(true);
  const render::cine::prep::CineScene& scene = *on_screen().cine_scene;
  ASSERT_TRUE(scene.sparks_face);
  ASSERT_FALSE(scene.model_items.empty());
  const render::cine::prep::ModelItem& face = scene.model_items[0];
  EXPECT_EQ(scene.sparks_vector,
            (std::array{face.centre[0], face.centre[1], face.centre[2], 1.0f / face.scale}));
  frame(1.0f);
  const auto& rows = on_screen().cine->state->elems;
  EXPECT_TRUE(std::ranges::any_of(rows, [](const render::cine::ElemU& row) { return row.f[3] > 0.5f; }))
      << "its row carries the rig the face block is found by";
}

TEST_F(SubjectSwapFrameTest, ADirectorSwapLineMorphsToTheOtherSubject) {
  const core::scene::Scene stage = set(true);
  const std::vector<float> before = frame(1.0f);

  test_support::capture_log();
  std::ofstream(assets_.path() / ".engine-cmd" / "director.cmd") << "swap alt\n";
  clock_->advance(std::chrono::seconds(1));
  frame(1.1f);  // reads the line
  frame(1.15f);  // the frame's swap step asks for its subject
  ASSERT_TRUE(renderer().pending_swap()) << test_support::captured_log();
  // The morph's thread and the subject's model, waited for without drawing
  // so that the frames below are always the same.
  ASSERT_TRUE(test_support::eventually([&] { return renderer().pending_swap()->receiver->closed(); }));
  const auto variant = core::subject::scene_with(stage, "alt");
  ASSERT_TRUE(variant && *variant);
  ASSERT_TRUE(test_support::eventually([&] { return renderer().scene_ready(**variant, assets_.path()); }));
  frame(1.2f);
  ASSERT_TRUE(renderer().swapper().active) << "started at beat 2.4 for the bar line at 4";
  const std::string log = test_support::captured_log();
  EXPECT_NE(log.find("director.cmd: swap alt\n"), std::string::npos) << log;
  EXPECT_NE(log.find("swap: to alt from beat 4.0 over 1.0 bars\n"), std::string::npos) << log;

  // A quarter through: the sparks fly and the old subject is still in the slot.
  const std::vector<float> morph = frame(2.5f);
  const render::cine::CineState& state = *on_screen().cine->state;
  ASSERT_TRUE(state.second_sparks);
  EXPECT_GT(state.second_sparks->uploads, 0u);
  EXPECT_EQ(renderer().swapper().current, "back");
  EXPECT_TRUE(test_support::matches_golden("swap-frame-morph", kW, kH, opaque(morph), {.levels = 3, .share = 0.004}));

  frame(3.1f);  // past the middle: the new subject goes in
  EXPECT_EQ(renderer().swapper().current, "alt");
  const std::vector<float> after = frame(4.2f);
  EXPECT_FALSE(renderer().swapper().active);
  EXPECT_FALSE(on_screen().cine->state->second_sparks) << "the sparks go with the swap";
  const render::cine::prep::CineScene& shown = *on_screen().cine_scene;
  ASSERT_FALSE(shown.model_items.empty());
  EXPECT_EQ(shown.model_items[0].model()->src, "alt.glb") << "the frame is built with the other subject";
  EXPECT_TRUE(test_support::matches_golden("swap-frame-after", kW, kH, opaque(after), {.levels = 3, .share = 0.004}));

  const auto a = opaque(before), b = opaque(after);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) changed += std::abs(a[i + 1] - b[i + 1]) > 24 ? 1 : 0;
  EXPECT_GT(changed, a.size() / 4 / 50) << "the other subject shows";
}

}  // namespace
}  // namespace render_test::swap_frame
