// A face world through the cinematic frame on lavapipe at 96 x 54: a ball
// head (a glTF file, fractured into pieces by the model loader) with its
// face grid, beside a plain scene model, set on the stage's renderer and
// drawn by its frames. The face look drives the deformer rows (explode,
// shatter), the wire cage over the head (two meter
// modes with a burst and a face laser firing, the late path under an
// aperture, the x-ray path without depth) and an eye pair open and
// mid-blink. Each look is compared with its golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "json/read.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/eye_blink.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace vis = render::cine;

constexpr std::uint32_t kFaceW = 96;
constexpr std::uint32_t kFaceH = 54;

// Two eyes on the front of the head, a little above its middle.
constexpr const char* kEyes =
    R"("eyes":{"left":{"iris":[-0.3,0.2,0.9],"iris_radius":0.07,"inner":[-0.16,0.2],"outer":[-0.46,0.18],)"
    R"("lids":[0.09,0.08],"color":[0.2,0.5,0.9]},"right":{"iris":[0.3,0.2,0.9],"iris_radius":0.07,)"
    R"("inner":[0.16,0.2],"outer":[0.46,0.18],"lids":[0.09,0.08],"color":[0.2,0.5,0.9]},"radius":0.15,)"
    R"("glance":0,"micro":0,"drift":0,"camera_lock":0,"blink_rate":30,"seed":4})";

// The cage with its program, bursts and beams: `full_every` 1 shows the
// whole cage every step, 1000 the meters.
std::string caged(int full_every, bool depth = true) {
  return R"("wire":"cage.obj","wire_width":1.5,"wire_dots":2.5,"wire_color":2,"wire_depth":)" +
         std::string(depth ? "true" : "false") + R"(,"fx":[1,1,)" + std::to_string(full_every) +
         R"(,0.1],"bursts":1,"burst_count":200,"lasers":1,"laser_rate":0,"laser_on_bars":[8,8],)"
         R"("laser_lead":[0.1,0.25],)";
}

// The deformers still: no automatic sweep and a skin that never opens.
constexpr const char* kStill = R"("deform":{"sweep":0},"holes":{"max_open":0})";

struct Look {
  const char* golden;
  std::string face;       // the face look's members
  float aperture = 0.0f;  // of the camera: above 0 the wires are drawn late
  float blink = -1.0f;    // the lid closure to draw the frame at; below 0: `t`
  float t = 2.2f;         // the song time of the frame drawn
};

// The frames of a look are a tenth of a second apart, as the song's times.
constexpr std::chrono::milliseconds kFrameStep{100};

std::string scene_text(const Look& look) {
  return R"({"name":"face","seed":3,"palette":["#000000","#ffffff","#30c0ff","#ff3060","#ffd000"],)"
         R"("camera":{"mode":"static","distance":3.2,"height":0,"shake":0,"aperture":)" +
         std::to_string(look.aperture) +
         R"(},"elements":[{"type":"light","kind":"sun","position":[2,3,6],"intensity":2},)"
         R"({"type":"model","src":"head.glb","transform":{"position":[-1,0,0]},"face":{"grid":1.5,"cells":10,)"
         R"("color":2,"accent":3,)" + look.face + R"(}},)"
         R"({"type":"model","src":"part.glb","transform":{"position":[2.6,-0.3,-0.5],"scale":0.45}}]})";
}

// 120 bpm, loud, a kick at the downbeat of the second bar.
core::features::MusicFrame song_at(float t) {
  core::features::MusicFrame m = small_frames::quiet_song_at(t);
  m.energy = 0.8f;
  m.bass = 0.7f;
  m.mid = 0.4f;
  m.high = 0.5f;
  m.kick = std::fabs(m.beat - 4.0f) < 0.05f ? 0.9f : 0.0f;
  return m;
}

class FaceFrameTest : public RenderGpuTest, public ::testing::WithParamInterface<Look> {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    small_frames::write_ball(assets_.path() / "head.glb", {200, 170, 150});
    small_frames::write_ball(assets_.path() / "part.glb", {120, 200, 120});
    std::ofstream(assets_.path() / "cage.obj") << test_support::gltf::front_cage_obj();
  }
  // A renderer of its own for every look: the slot's state outlives the
  // scenes set on it, and a sharded run gives each look other looks before it.
  void TearDown() override {
    renderer_.reset();
    RenderGpuTest::TearDown();
  }

  render::RendererCore& renderer() {
    if (!renderer_) {
      renderer_ = must(render::RendererCore::create(gpu(), kFaceW, kFaceH, {.clock = clock_, .cine_share = cine_share()}));
    }
    return *renderer_;
  }
  vis::CineState& state() { return *renderer().slot(renderer().shown()).cine->state; }
  vis::prep::CineScene& scene() { return *renderer().slot(renderer().shown()).cine_scene; }

  // The frames of the song up to `t` (the kick, then a tenth of a second
  // apart), the last drawn into the returned picture.
  std::vector<float> play(const Look& look, float t) {
    const auto stage = core::scene::read_scene(scene_text(look));
    EXPECT_TRUE(stage) << stage.error().message;
    must(renderer().set_scene(gpu(), *stage, assets_.path(), 0.0f));
    const gpu::Texture target = make_target(kFaceW, kFaceH);
    for (float at : {1.9f, 2.0f, 2.1f, 2.2f}) {
      if (at < t) render_frame(song_at(at), target);
    }
    render_frame(song_at(t), target);
    return read_half(target);
  }

  void render_frame(const core::features::MusicFrame& music, const gpu::Texture& target) {
    clock_->advance(kFrameStep);
    must(renderer().render(gpu(), music, view_of(target)));
  }

  test_support::TempDir assets_;
  // The frames' time stands still but for the steps the test takes.
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::optional<render::RendererCore> renderer_;
};

// The show time after 3 s at which the eyes' lids are `closure` shut (as
// the frame's rhythm of blinks gives them), found in steps of a millisecond.
float time_of_blink(float closure) {
  auto look = json::read<core::eyes::EyesLook>(std::string_view(kEyes + 7));
  EXPECT_TRUE(look) << look.error().message;
  float best = 3.0f;
  for (float t = 3.0f; t < 9.0f; t += 0.001f) {
    const float now = vis::prep::eye_blink_at(*look, {}, false, t, 0.0f);
    if (std::fabs(now - closure) < std::fabs(vis::prep::eye_blink_at(*look, {}, false, best, 0.0f) - closure))
      best = t;
  }
  return best;
}

TEST_P(FaceFrameTest, TheLookMatchesItsGolden) {
  const Look& look = GetParam();
  const float t = look.blink < 0.0f ? look.t : time_of_blink(look.blink);
  std::vector<float> picture = play(look, t);
  ASSERT_TRUE(std::ranges::all_of(picture, [](float v) { return std::isfinite(v); }));
  EXPECT_FLOAT_EQ(state().step_seconds, 0.1f) << "the frame step is the renderer's clock";
  if (look.blink >= 0.0f) {
    ASSERT_EQ(scene().eye_pairs.size(), 1u);
    const auto& eye = state().elems.at(vis::prep::first_eye_row(scene(), 0));
    EXPECT_NEAR(eye.e[2], look.blink, 0.02f) << "the lids of the drawn eye row";
  }
  auto pixels = encoded(picture);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  EXPECT_TRUE(test_support::matches_golden(look.golden, kFaceW, kFaceH, pixels, {.levels = 3, .share = 0.004}));
}

const Look kLooks[] = {
    {"face-frame-rest", kStill, 0.0f, -1.0f, 2.2f},
    {"face-frame-exploded", R"("deform":{"explode":0.5,"distance":0.5,"sweep":0},"holes":{"max_open":0})", 0.0f,
     -1.0f, 2.0f},
    {"face-frame-shattering-xray", caged(1, false) + R"("deform":{"shatter":0.6,"sweep":0},"holes":{"max_open":0})",
     0.0f, -1.0f, 2.45f},
    {"face-frame-cage-meter-0", caged(1000) + kStill, 0.0f, -1.0f, 2.45f},
    {"face-frame-cage-full-late", caged(1) + kStill, 0.6f, -1.0f, 2.45f},
    {"face-frame-eyes-open", std::string(kEyes) + "," + kStill, 0.0f, 0.0f, 2.2f},
    {"face-frame-eyes-mid-blink", std::string(kEyes) + "," + kStill, 0.0f, 0.5f, 2.2f},
};

INSTANTIATE_TEST_SUITE_P(Looks, FaceFrameTest, ::testing::ValuesIn(kLooks), [](const auto& info) {
  std::string name = info.param.golden;
  if (name.starts_with("face-frame-")) name = name.substr(11);
  std::erase(name, '-');
  return name;
});

}  // namespace
}  // namespace render_test
