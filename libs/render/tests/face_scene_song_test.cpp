// A scripted song through the cinematic frame driver: a face scene with a
// world director in face-world mode and its palette sets, a background grid
// and a resting face, drawn frame by frame at 96 x 54. At chosen frames the
// quiet gate, the palette table and world colours, the model-off channel and
// the grid's share in the frame uniform are what the song asks for.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <variant>

#include "cine_frame_fixture.hpp"
#include "frame_scenes.hpp"
#include "prep_faces.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "render/detail/cine/scene_start.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace sc = core::scene;
namespace vis = render::cine;
namespace drive = render::cine::drive;
using core::fx_channels::Channel;
using Vec3 = drive::Vec3;

constexpr std::uint32_t kSongW = 96;
constexpr std::uint32_t kSongH = 54;

// Lit floor, black, white and orange; a director in face-world mode whose
// colours come from outside (none come here) and whose second palette set,
// which it pins, is red and green; a grid at half visibility.
sc::Scene song_stage() {
  core::world_director::WorldDirector director;
  director.backdrop = true;
  director.world_palette.source = core::face_worlds::PaletteSource::Dmx;
  director.world_break.hold = {4, 8};
  director.world_break.ease_beats = 2.0f;
  director.world_palette.sets = {{"#0000ff"}, {"#ff0000", "#00ff00"}};
  core::bggrid::BgGrid grid;
  grid.visible = 0.5f;
  return frame_scenes::lit_floor_stage({director, grid});
}

// At 120 beats a minute; loud music, or silence.
core::features::MusicFrame song_at(float t, bool loud) {
  core::features::MusicFrame music;
  music.time_s = t;
  music.tempo_bpm = 120.0f;
  music.beat = t * 2.0f;
  music.bar = music.beat / 4.0f;
  music.energy = loud ? 1.0f : 0.0f;
  return music;
}

class FaceSceneSong : public CineFrameTest {
 protected:
  void SetUp() override {
    CineGpuTest::SetUp();
    const sc::Scene stage = song_stage();
    resources_ = must(vis::CineResources::create(device_));
    scene_ = must(render::cine::elements::build_elements(stage, dir_.path(), {}, 1.0f, surfaces_, {}));
    // The face of the stage, resting after a beat of silence over a second.
    sc::FaceLook face;
    face.quiet = core::face_quiet::FaceQuiet{.enabled = true, .hold_beats = 1.0f, .fade_s = 1.0f};
    scene_->model_items.push_back(prep_faces::face_item(std::move(face)));
    vis::start_cine_scene(*resources_->state, *scene_, stage);
    std::filesystem::create_directories(dir_.path() / ".engine-cmd");
    state().drive.files = drive::command_files(dir_.path());
    // The quiet level follows the wall clock; the gate alone follows the song.
    state().drive.quiet_mode = 0;
  }

  vis::CineState& state() { return *resources_->state; }

  void frame(float t, bool loud) {
    auto encoder = device_.create_command_encoder("song frame");
    const gpu::TextureView target = view_of(output_);
    record_frame({*resources_, *scene_}, encoder, target, kSongW, kSongH, song_at(t, loud));
    submit(encoder);
  }

  // Writes the director file, then draws the frame at `t` until the drive
  // has applied it (the file is looked at every quarter second).
  void command(const std::string& text, float t, const std::function<bool()>& applied) {
    std::ofstream(dir_.path() / ".engine-cmd" / "director.cmd") << text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do frame(t, true);
    while (!applied() && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(applied()) << text;
  }

  float grid_fog() {
    vis::FrameU uniform;
    const std::vector<std::byte> bytes = read_buffer(resources_->frame);
    std::memcpy(&uniform, bytes.data(), sizeof uniform);
    return uniform.fog2[3];
  }

  bool models_off() const { return scene_->forced.channels.at(Channel::ModelOff).on; }

  test_support::TempDir dir_;
  render::cine::elements::SurfaceCaches surfaces_;
  std::optional<vis::CineResources> resources_;
  std::optional<vis::prep::CineScene> scene_;
  gpu::Texture output_ = make_target(kSongW, kSongH);
};

::testing::AssertionResult near(Vec3 a, Vec3 b) {
  if (std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST_F(FaceSceneSong, TheGatePalettesModelsAndGridFollowTheSong) {
  constexpr Vec3 kBlack{0, 0, 0}, kOrange{1.0f, 0.2158605f, 0.0f};
  const drive::DriveState& drive = state().drive;

  frame(0.25f, true);
  ASSERT_TRUE(scene_->forced.channels.contains(Channel::ModelOff));
  EXPECT_FALSE(models_off()) << "the first frame forces the models on";
  EXPECT_FALSE(scene_->world_palette.on);
  EXPECT_TRUE(near(drive.palette[2], kOrange));
  EXPECT_TRUE(near(drive.palette[63], kOrange)) << "the palette is padded with its last colour";
  EXPECT_TRUE(near(drive.palette[64], kBlack)) << "without world colours the world slots are the scene's";
  EXPECT_EQ(drive.grid.shares, (std::array{1.0f, 0.5f}));
  EXPECT_FLOAT_EQ(grid_fog(), 0.0f) << "the whole grid on an awake face";

  command("wpal 1\n", 0.5f, [&] { return scene_->forced.palette == core::fx_channels::PaletteOverride::Pinned; });
  frame(0.75f, true);
  ASSERT_TRUE(scene_->world_palette.on);
  // Red under a black scene colour is held to a red excess of 0.12.
  EXPECT_TRUE(near(drive.palette[64], {0.2348f, 0.2066f, 0.2066f}));
  EXPECT_TRUE(near(drive.palette[65], {0, 1, 0}));
  EXPECT_TRUE(near(scene_->world_palette.colours[1], {0, 1, 0}));

  // At beat 5, mid bar: the grid moves to the backdrop and a break is forced,
  // both from the next bar line (beat 8).
  state().face_fx = 1;
  command("world break\n", 2.5f,
          [&] { return std::holds_alternative<core::world_director::ToWorld>(scene_->forced.world.link); });

  struct Step {
    float t;
    bool loud;
    float gate;       // the gate's rest amount
    float share;      // the grid's share on the face
    float fog;        // 1 - share x awake share
    bool models_off;  // from a break level of 0.5
  };
  // The silence from 2.75 s holds a beat (half a second) before the face
  // starts resting, a quarter of the way per quarter second; the grid leaves
  // the face over the beat from the bar line, when the break rises too.
  const Step steps[] = {
      {2.75f, false, 0.0f, 1.0f, 0.0f, false},     {3.0f, false, 0.25f, 1.0f, 0.15625f, false},
      {3.25f, false, 0.5f, 1.0f, 0.5f, false},     {3.5f, false, 0.75f, 1.0f, 0.84375f, false},
      {3.75f, false, 1.0f, 1.0f, 1.0f, false},     {4.0f, false, 1.0f, 1.0f, 1.0f, false},
      {4.25f, true, 0.75f, 0.5f, 0.921875f, false}, {4.5f, true, 0.5f, 0.0f, 1.0f, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    frame(s.t, s.loud);
    EXPECT_FLOAT_EQ(drive.gate.amount, s.gate);
    EXPECT_FLOAT_EQ(drive.grid.shares[0], s.share);
    EXPECT_NEAR(grid_fog(), s.fog, 1e-5f);
    EXPECT_EQ(models_off(), s.models_off);
    if (s.gate == 1.0f) {
      EXPECT_FLOAT_EQ(drive.quiet_light, 0.5f) << "the lights of a resting face";
    }
  }
  EXPECT_EQ(drive.grid.shares[1], 1.0f) << "the grid on the backdrop";
}

// The stage pose the renderer hands the frame reaches the scene's pose step:
// the sun hidden by its element's pose leaves the active lights.
TEST_F(FaceSceneSong, TheStagePoseOfTheStateHidesALightInTheFrame) {
  frame(0.25f, true);
  ASSERT_EQ(scene_->light_order, (std::vector<std::size_t>{0}));
  std::array<vis::prep::ElementPose, vis::prep::kPosedElements> elements{};
  elements[3].visible = 0.0f;  // director, grid, floor, then the sun
  state().pose.elements = elements;
  frame(0.5f, true);
  EXPECT_EQ(scene_->pose_block, state().pose);
  EXPECT_TRUE(scene_->light_order.empty());
}

}  // namespace
}  // namespace render_test
