// A world director on the stage's renderer, on lavapipe at 96 x 54: three
// worlds, each lit in a colour of its own, of which only the director's pick
// is drawn (another pick at another beat); models shown and hidden with the
// backdrop sets that hold them; the director's own palette turning the world
// colours block by block; and a march world's preset shot moving the camera
// and grading the frame with its exposure and look. Each frame is compared
// with its golden.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "core/world_director.hpp"
#include "core/world_override.hpp"
#include "core/world_palette.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::director_stage {
namespace {

namespace wd = core::world_director;
namespace vis = render::cine;

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;

// Slots 1 and 2 (the sky's) black, then 3 red, 4 green and 5 blue: each
// world paints with one of the last three.
constexpr const char* kPalette = R"("palette":["#000000","#000000","#000000","#ff2000","#20ff00","#2040ff"],)";
constexpr const char* kCamera = R"("camera":{"mode":"static","distance":8,"height":1,"shake":0},)";

// Segments of four bars, cut from one world to another at every boundary.
constexpr const char* kCuttingDirector =
    R"({"type":"world_director","seed":1,"change_bars":[4,4],"face":false,"travel":false,"transition_bars":0,)"
    R"("cooldown":0,"variation":0,"transform":0})";

std::string three_worlds(const std::string& director) {
  return R"({"name":"directed","seed":5,)" + std::string(kPalette) + kCamera + R"("elements":[)" + director +
         R"(,{"type":"fractal_tunnel","colors":[3,3,3],"rings":24,"around":16},)"
         R"({"type":"prism_field","colors":[4,4,4],"slices":24,"per":4},)"
         R"({"type":"march_world","colors":[5,5,5,5],"colors_b":[5,5,5,5]}]})";
}

// 120 bpm, steady levels.
core::features::MusicFrame song_at_beat(float beat) {
  core::features::MusicFrame m;
  m.tempo_bpm = 120.0f;
  m.beat = beat;
  m.time_s = beat / 2.0f;
  m.bar = beat / 4.0f;
  m.energy = 0.5f;
  m.bass = 0.4f;
  m.mid = 0.3f;
  m.high = 0.3f;
  return m;
}

// Pixels whose channel `c` is lit and well above the other two.
std::size_t dominated_by(const std::vector<std::uint8_t>& pixels, std::size_t c) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const int v = pixels[i + c], a = pixels[i + (c + 1) % 3], b = pixels[i + (c + 2) % 3];
    n += v > 40 && v > 2 * std::max(a, b);
  }
  return n;
}

class DirectorStageTest : public RenderGpuTest {
 protected:
  void TearDown() override {
    renderer_.reset();
    RenderGpuTest::TearDown();
  }

  render::RendererCore& renderer() {
    if (!renderer_) {
      renderer_ = must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()}));
    }
    return *renderer_;
  }
  vis::CineState& state() { return *renderer().slot(renderer().shown()).cine->state; }
  vis::prep::CineScene& scene() { return *renderer().slot(renderer().shown()).cine_scene; }

  // The scene on a renderer of its own: the frames of another scene or beat
  // leave nothing in its history.
  void set(const std::string& text) {
    renderer_.reset();
    const auto stage = core::scene::read_scene(text);
    ASSERT_TRUE(stage) << stage.error().message;
    must(renderer().set_scene(gpu(), *stage, assets_.path(), 0.0f));
  }

  // Frames a beat apart up to `beat`, the last drawn into the returned picture
  // (8-bit, opaque).
  std::vector<std::uint8_t> play_to(float beat) {
    const gpu::Texture target = make_target(kW, kH);
    for (float at = std::max(beat - 2.0f, 0.0f); at < beat; at += 1.0f) render_frame(song_at_beat(at), target);
    render_frame(song_at_beat(beat), target);
    std::vector<std::uint8_t> pixels = encoded(read_half(target));
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
  }

  void render_frame(const core::features::MusicFrame& music, const gpu::Texture& target) {
    clock_->advance(std::chrono::milliseconds(500));
    must(renderer().render(gpu(), music, view_of(target)));
  }

  wd::WorldPick pick_at(float beat) {
    const vis::prep::CineScene& s = scene();
    return wd::now(*s.world_director, s.world_director_seed, s.world_roster, s.forced.world, beat);
  }

  test_support::TempDir assets_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::optional<render::RendererCore> renderer_;
};

// The worlds in roster order are the tunnel (red), the prism field (green)
// and the march world (blue): at each beat only the pick's colour is drawn.
TEST_F(DirectorStageTest, OnlyTheDirectorsPickIsDrawnAndAnotherBeatDrawsAnother) {
  set(three_worlds(kCuttingDirector));
  ASSERT_TRUE(scene().world_director);
  ASSERT_EQ(scene().world_roster.count(), 3u);
  const float beats[] = {40.0f, 56.0f};
  const wd::WorldPick first = pick_at(beats[0]), second = pick_at(beats[1]);
  ASSERT_EQ(first.kind, wd::SegmentKind::World);
  ASSERT_EQ(second.kind, wd::SegmentKind::World);
  ASSERT_NE(first.index, second.index) << "every boundary cuts to another world";
  for (const float beat : beats) {
    SCOPED_TRACE(beat);
    set(three_worlds(kCuttingDirector));
    const wd::WorldPick pick = pick_at(beat);
    EXPECT_EQ(pick.weight, 1.0f);
    const std::vector<std::uint8_t> pixels = play_to(beat);
    for (std::size_t world = 0; world < 3; ++world) {
      if (world == pick.index) EXPECT_GT(dominated_by(pixels, world), kW * kH / 50) << "the pick " << world;
      else EXPECT_EQ(dominated_by(pixels, world), 0u) << "world " << world << " is not the pick";
    }
    // The director, which does not fly, wrote every world's row: the pick's
    // weight replaces its own presence, the others are out.
    ASSERT_EQ(state().worlds.rows.size(), 3u);
    for (std::size_t world = 0; world < 3; ++world) {
      const vis::worlds::WorldRow& row = state().worlds.rows[world];
      EXPECT_EQ(row.flags, vis::worlds::kAmountSet) << world;
      EXPECT_EQ(row.amount, world == pick.index ? 1.0f : 0.0f) << world;
    }
    const std::string golden = "director-stage-pick-" + std::to_string(pick.index);
    EXPECT_TRUE(test_support::matches_golden(golden, kW, kH, pixels, {.levels = 3, .share = 0.004}));
  }
}

// A director whose only choice is a backdrop set holding the prism field:
// the set's members show at its share, the tunnel the director never picks
// stays out, and the prism's element shows in full.
TEST_F(DirectorStageTest, ABackdropSetShowsItsMembersAtItsShare) {
  set(R"({"name":"backdrop","seed":5,)" + std::string(kPalette) + kCamera +
      R"("elements":[{"type":"world_director","seed":1,"face":false,"travel":false,"transition_bars":0,)"
      R"("worlds":["stage"],"sets":[{"name":"stage","members":["prism_field"]}]},)"
      R"({"type":"fractal_tunnel","colors":[3,3,3],"rings":24,"around":16},)"
      R"({"type":"prism_field","colors":[4,4,4],"slices":24,"per":4}]})");
  ASSERT_EQ(scene().world_roster.count(), 1u);
  const std::vector<std::uint8_t> pixels = play_to(24.0f);
  EXPECT_EQ(state().drive.director.set_members, (std::vector<std::vector<std::size_t>>{{2}}));
  EXPECT_EQ(scene().show_values, (std::vector<float>{1.0f, 1.0f, pick_at(24.0f).weight}));
  EXPECT_EQ(pick_at(24.0f).weight, 1.0f);
  EXPECT_GT(dominated_by(pixels, 1), kW * kH / 50) << "the set's prism field";
  EXPECT_EQ(dominated_by(pixels, 0), 0u) << "the tunnel is no choice of the director";
}

// Two balls over a floor in a sun that casts shadows, a red one on the left
// and a blue one on the right, each the only member of a backdrop set of a
// director that cuts between the sets every four bars. `left` and `right`
// are the balls' positions.
std::string ball_sets(const std::string& left, const std::string& right) {
  return R"({"name":"ball sets","seed":5,)"
         R"("palette":["#000000","#000000","#000000","#ff2000","#20ff00","#2040ff","#ffffff"],)"
         R"("camera":{"mode":"static","distance":8,"height":1,"shake":0},)"
         R"("elements":[{"type":"world_director","seed":1,"backdrop":true,"change_bars":[4,4],"travel":false,)"
         R"("transition_bars":0,"cooldown":0,"variation":0,"transform":0,)"
         R"("sets":[{"name":"left","members":["model#0"]},{"name":"right","members":["model#1"]}]},)"
         R"({"type":"floor","color":6,"height":0,"reflect":0,"roughness":0.9},)"
         R"({"type":"light","kind":"sun","position":[1,4,6],"intensity":3,"color":6,"shadow":true},)"
         R"({"type":"model","src":"ball.glb","color":3,"transform":{"position":)" + left + R"(}},)"
         R"({"type":"model","src":"ball.glb","color":5,"transform":{"position":)" + right + "}}]}";
}
constexpr const char* kLeft = "[-2,1,0]";
constexpr const char* kRight = "[2,1,0]";
constexpr const char* kBehindTheCamera = "[0,1,60]";

// Pixels that differ between two pictures by more than a few levels.
std::size_t differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(int{a[i + c]} - int{b[i + c]}) > 6) {
        ++n;
        break;
      }
  return n;
}

// Only the set the director shows has its ball drawn; the hidden ball
// leaves no trace, not even its shadow: the frame is the one whose hidden
// ball stands behind the camera.
TEST_F(DirectorStageTest, AModelShowsOnlyWhileItsBackdropSetIs) {
  small_frames::write_ball(assets_.path() / "ball.glb", {255, 255, 255});
  set(ball_sets(kLeft, kRight));
  ASSERT_EQ(scene().world_roster.count(), 2u);
  ASSERT_EQ(scene().model_items.size(), 2u);
  EXPECT_EQ(scene().model_items[0].element, 3u);
  EXPECT_EQ(scene().model_items[1].element, 4u);
  // A beat of each set: the first four-bar segment, then the first that shows the other.
  std::vector<float> beats{8.0f};
  for (float beat = 24.0f; beats.size() < 2 && beat < 400.0f; beat += 16.0f)
    if (pick_at(beat).index != pick_at(beats[0]).index) beats.push_back(beat);
  ASSERT_EQ(beats.size(), 2u) << "the director never cuts to the other set";
  for (const float beat : beats) {
    SCOPED_TRACE(beat);
    set(ball_sets(kLeft, kRight));
    const wd::WorldPick pick = pick_at(beat);
    ASSERT_EQ(pick.kind, wd::SegmentKind::World);
    ASSERT_EQ(pick.weight, 1.0f);
    const std::vector<std::uint8_t> pixels = play_to(beat);
    const std::size_t shown = pick.index;  // set 0 holds the left (red) ball, set 1 the right (blue)
    EXPECT_EQ(scene().show_values[3], shown == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(scene().show_values[4], shown == 1 ? 1.0f : 0.0f);
    const std::size_t red = dominated_by(pixels, 0), blue = dominated_by(pixels, 2);
    EXPECT_GT(shown == 0 ? red : blue, kW * kH / 100) << "the shown set's ball";
    EXPECT_EQ(shown == 0 ? blue : red, 0u) << "the hidden set's ball";

    set(shown == 0 ? ball_sets(kLeft, kBehindTheCamera) : ball_sets(kBehindTheCamera, kRight));
    EXPECT_EQ(differing(pixels, play_to(beat)), 0u) << "the hidden ball left its shadow";
    const std::string golden = std::string("director-stage-ball-set-") + (shown == 0 ? "left" : "right");
    EXPECT_TRUE(test_support::matches_golden(golden, kW, kH, pixels, {.levels = 3, .share = 0.004}));
  }
}

// A world painting with the first world slot under a director whose own two
// sets (green, blue: no red for the slots' red limit to pull) turn block by
// block: two blocks of different sets, two colours.
TEST_F(DirectorStageTest, TheDirectorsPaletteTurnsTheWorldSlots) {
  const std::string turning =
      R"({"name":"turning","seed":5,)" + std::string(kPalette) + kCamera +
      R"("elements":[{"type":"world_director","seed":2,"face":false,"travel":false,)"
      R"("world_palette":{"sets":[["#00ff00"],["#0000ff"]],"bars":[4,4],"fade_beats":0.5}},)"
      R"({"type":"march_world","colors":[64,64,64,64],"colors_b":[64,64,64,64]}]})";
  set(turning);
  const core::face_worlds::WorldPalette palette = scene().world_director->world_palette;
  const std::uint64_t seed = scene().world_director_seed;
  const auto no_program = [](float) -> std::optional<core::face_worlds::WorldColors> { return std::nullopt; };
  const auto colours_at = [&](float beat) {
    return core::face_worlds::palette_at(palette, seed, no_program, beat).value()[0];
  };
  // The middle of the first block, and of the first later block of the other set.
  std::vector<float> beats{8.0f};
  for (float beat = 24.0f; beats.size() < 2 && beat < 800.0f; beat += 16.0f)
    if (colours_at(beat) != colours_at(beats[0])) beats.push_back(beat);
  ASSERT_EQ(beats.size(), 2u) << "the blocks never turn to the other set";
  for (const float beat : beats) {
    SCOPED_TRACE(beat);
    const bool green = colours_at(beat)[1] > 0.5f;
    set(turning);
    const std::vector<std::uint8_t> pixels = play_to(beat);
    const vis::drive::Vec3 colour = green ? vis::drive::Vec3{0, 1, 0} : vis::drive::Vec3{0, 0, 1};
    ASSERT_TRUE(scene().world_palette.on);
    EXPECT_EQ(scene().world_palette.colours[0], colour);
    EXPECT_EQ(state().drive.palette[64], colour) << "slot 64 of the palette table";
    EXPECT_GT(dominated_by(pixels, green ? 1 : 2), kW * kH / 50);
    EXPECT_EQ(dominated_by(pixels, green ? 2 : 1), 0u);
    EXPECT_TRUE(test_support::matches_golden(green ? "director-stage-slots-green" : "director-stage-slots-blue", kW,
                                             kH, pixels, {.levels = 3, .share = 0.004}));
  }
}

// In face-world mode a prism field's own palette plan colours the world
// slots, keyed by the field's seed and the scene's.
TEST_F(DirectorStageTest, InFaceWorldModeAWorldsOwnPaletteColoursTheWorldSlots) {
  set(R"({"name":"planned","seed":5,)" + std::string(kPalette) + kCamera +
      R"("elements":[{"type":"world_director","backdrop":true,"travel":false},)"
      R"({"type":"prism_field","colors":[64,65,66],"seed":9,"palettes":{"enabled":true,)"
      R"("sets":[["#00ff00","#00ff00"],["#00ff00"]]}}]})");
  ASSERT_TRUE(scene().world_palettes);
  EXPECT_EQ(scene().world_palettes->seed, 9u);
  const std::vector<std::uint8_t> pixels = play_to(12.0f);
  ASSERT_TRUE(scene().world_palette.on);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(state().drive.palette[64 + k], (vis::drive::Vec3{0, 1, 0})) << k;
  EXPECT_GT(dominated_by(pixels, 1), kW * kH / 50) << "the field in the plan's green";
}

// A march world whose drive switches to a preset with a camera shot every
// four beats: from the first switch the camera is the shot's, not the rig's.
TEST_F(DirectorStageTest, AMarchWorldsPresetShotMovesTheCamera) {
  const auto march = [](const std::string& preset) {
    return R"({"name":"march","seed":5,)" + std::string(kPalette) + kCamera +
           R"("elements":[{"type":"march_world","colors":[5,5,5,5],"colors_b":[3,3,3,3],"params":{"spin":0},)"
           R"("presets":{"side":)" + preset + R"(},)"
           R"("drives":[{"to":"preset","every":4,"presets":["side"]}]}]})";
  };
  set(march(R"({"params":{"look":0}})"));
  const std::vector<std::uint8_t> rig = play_to(6.0f);
  EXPECT_EQ(scene().world_override.pose, 0.0f) << "a preset without a shot leaves the rig's camera";

  set(march(R"({"shot":{"yaw":70,"angle":35,"distance":14,"bars":4}})"));
  const std::vector<std::uint8_t> shot = play_to(6.0f);
  ASSERT_EQ(scene().world_override.pose, 1.0f);
  EXPECT_EQ(scene().world_override.start_beat, 4.0f);
  const vis::prep::CameraPose pose = vis::prep::face_slot_pose(scene(), 3.0f, 6.0f, 0.0f);
  const vis::prep::RigPose free = vis::prep::rig_camera_pose(scene(), 3.0f, 6.0f, 0.0f);
  EXPECT_GT(render::frame::math::length(pose.eye - free.eye), 1.0f) << "the shot stands elsewhere";
  EXPECT_NE(shot, rig);
  EXPECT_GT(dominated_by(shot, 2), 0u) << "the cube is still in view";
  EXPECT_TRUE(test_support::matches_golden("director-stage-march-rig", kW, kH, rig, {.levels = 3, .share = 0.004}));
  EXPECT_TRUE(test_support::matches_golden("director-stage-march-shot", kW, kH, shot, {.levels = 3, .share = 0.004}));
}

// The march world's preset shot grades the frame as the camera's shot: its
// exposure brightens the whole picture, and its look picks the multiplier of
// a light whose looks turn it off for that shot.
TEST_F(DirectorStageTest, AMarchWorldsPresetShotGivesTheFrameItsExposureAndLook) {
  const auto march = [](const std::string& shot) {
    return R"({"name":"graded","seed":5,)" + std::string(kPalette) + kCamera +
           R"("elements":[{"type":"floor","color":4,"height":-1,"reflect":0,"roughness":0.8},)"
           R"({"type":"light","kind":"spot","position":[0,6,0],"target":[0,-1,0],"angle":60,"intensity":40,)"
           R"("color":4,"looks":[1,0]},)"
           R"({"type":"march_world","colors":[5,5,5,5],"colors_b":[3,3,3,3],"params":{"spin":0},)"
           R"("presets":{"side":{"shot":{"yaw":70,"angle":35,"distance":14,"bars":4)" + shot + R"(}}},)"
           R"("drives":[{"to":"preset","every":4,"presets":["side"]}]}]})";
  };
  // The mean of the three colour channels over the picture.
  const auto mean_level = [](const std::vector<std::uint8_t>& pixels) {
    double sum = 0.0;
    for (std::size_t i = 0; i < pixels.size(); ++i) sum += i % 4 == 3 ? 0 : pixels[i];
    return sum / (3.0 * kW * kH);
  };
  set(march(""));
  const std::vector<std::uint8_t> plain = play_to(6.0f);
  ASSERT_EQ(scene().world_override.pose, 1.0f);
  const std::optional<core::rig::ShotPose> running = vis::prep::running_shot(scene(), 6.0f);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->exposure, 1.0f);

  set(march(R"(,"exposure":2.5)"));
  const std::vector<std::uint8_t> bright = play_to(6.0f);
  EXPECT_EQ(vis::prep::running_shot(scene(), 6.0f)->exposure, 2.5f);
  EXPECT_GT(mean_level(bright), 1.25 * mean_level(plain)) << "exposed longer";
  set(march(R"(,"exposure":0.4)"));
  EXPECT_LT(mean_level(play_to(6.0f)), 0.75 * mean_level(plain)) << "exposed shorter";

  set(march(R"(,"look":1)"));
  const std::vector<std::uint8_t> unlit = play_to(6.0f);
  EXPECT_EQ(vis::prep::running_shot(scene(), 6.0f)->look, 1u);
  EXPECT_GT(dominated_by(plain, 1), kW * kH / 100) << "the green spot on the floor";
  EXPECT_EQ(dominated_by(unlit, 1), 0u) << "the shot's look turns the spot off";
  EXPECT_TRUE(test_support::matches_golden("director-stage-shot-exposure", kW, kH, bright, {.levels = 3, .share = 0.004}));
  EXPECT_TRUE(test_support::matches_golden("director-stage-shot-look", kW, kH, unlit, {.levels = 3, .share = 0.004}));
}

}  // namespace
}  // namespace render_test::director_stage
