// The camera kick on the stage's renderer at 96 x 54: a face whose effects
// run, with the director holding its camera channel on, is drawn at the same
// moment of the song with no kick and with a full kick. The kicked camera
// stands closer, so the head fills more of the picture; the kicked frame is
// compared with its golden.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::camera_kick_frame {
namespace {

namespace fs = std::filesystem;
using core::fx_channels::Channel;

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;

// A still camera on a head whose effects run on channels; the camera
// channel answers a kick at full response. No shake and no flash, so only
// the kick's push tells the two frames apart.
constexpr const char* kScene =
    R"({"name":"kick","seed":3,"palette":["#000000","#ffffff","#30c0ff","#ff3060"],)"
    R"("camera":{"mode":"static","distance":3.2,"height":0,"shake":0},"post":{"flash":0},)"
    R"("elements":[{"type":"light","kind":"sun","position":[2,3,6],"intensity":2},)"
    R"({"type":"model","src":"head.glb","face":{"grid":1.5,"cells":10,"color":2,"accent":3,)"
    R"("deform":{"sweep":0},"holes":{"max_open":0},)"
    R"("fx_director":{"enabled":true,"channels":{"enabled":true,"keys":{"camera":{"kick":1}}}}}}]})";

core::features::MusicFrame song_at(float t, float kick) {
  core::features::MusicFrame m = small_frames::quiet_song_at(t);
  m.energy = 0.8f;
  m.bass = 0.7f;
  m.kick = kick;
  return m;
}

class CameraKickFrame : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    small_frames::write_ball(assets_.path() / "head.glb", {200, 170, 150});
  }

  // The frames of a second of the song at one kick level on a renderer of
  // its own, the last drawn into the returned picture, with the scene's kick.
  std::vector<float> play(float kick, render::cine::prep::CameraKick& seen) {
    auto clock = std::make_shared<test_support::HeldClock>();
    render::RendererCore renderer =
        must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock, .cine_share = cine_share()}));
    const auto stage = core::scene::read_scene(kScene);
    EXPECT_TRUE(stage) << stage.error().message;
    must(renderer.set_scene(gpu(), *stage, assets_.path(), 0.0f));
    renderer.director().forced.force(Channel::Camera, true, 1.0f, 0.0f);
    const gpu::Texture target = make_target(kW, kH);
    for (float t = 10.0f; t <= 11.01f; t += 0.1f) {
      clock->advance(std::chrono::milliseconds(100));
      must(renderer.render(gpu(), song_at(t, kick), view_of(target)));
    }
    seen = renderer.slot(renderer.shown()).cine_scene->camera_kick;
    return read_half(target);
  }

  test_support::TempDir assets_;
};

// How many pixels the head covers: the backdrop changes only from row to
// row, so a pixel far from its row's first pixel shows the head.
std::size_t covered(const std::vector<std::uint8_t>& rgba) {
  std::size_t n = 0;
  for (std::size_t y = 0; y < kH; ++y) {
    const std::uint8_t* row = rgba.data() + 4 * kW * y;
    for (std::size_t x = 0; x < kW; ++x) {
      int off = 0;
      for (int c = 0; c < 3; ++c) off += std::abs(row[4 * x + c] - row[c]);
      if (off > 40) ++n;
    }
  }
  return n;
}

TEST_F(CameraKickFrame, AFullKickBringsTheCameraCloserToTheHead) {
  render::cine::prep::CameraKick calm_kick, full_kick;
  auto calm = encoded(play(0.0f, calm_kick));
  auto kicked = encoded(play(1.0f, full_kick));
  EXPECT_EQ(calm_kick, render::cine::prep::CameraKick{});
  EXPECT_NEAR(full_kick.push, 0.32f, 1e-5f) << "a tenth of the distance at full response";
  // A tenth of the distance closer: the head's area grows by about 1 / 0.9².
  EXPECT_GT(covered(kicked), covered(calm) * 11 / 10) << "the head grows by more than a tenth";
  for (std::size_t i = 3; i < kicked.size(); i += 4) kicked[i] = 255;
  EXPECT_TRUE(test_support::matches_golden("camera-kick-frame", kW, kH, kicked, {.levels = 3, .share = 0.004}));
}

}  // namespace
}  // namespace render_test::camera_kick_frame
