// Worn gear, facial elements and flyers in the picture: a face (a quad the
// test's model reader makes) wearing a visor and one floating orb, and a
// flyers element flying the orb, set on the stage's renderer and drawn by
// its render step at 96 x 54 (lavapipe, validation on). Each frame with
// pieces is compared with its golden and with the same frame without them:
// the pictures differ where the rows put every drawn piece. The director's
// gear commands and the quiet reach the worn piece through the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cine_fixture.hpp"
#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/cine/state.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::worn_pieces {
namespace {

using namespace face_world;
namespace math = render::frame::math;
using render::cine::world::GInst;

constexpr std::uint32_t kW = 96, kH = 54;

// A piece file whose triangles are raised by `y` and sit `z` in front of the
// plane of the quad head (which the reader leaves as it is, while the gear
// reader brings pieces into the head's normalised frame).
std::string lifted(std::string text, float y, float z) {
  const std::string at_rest = ", 0, 0]";
  for (std::size_t at = text.find(at_rest); at != std::string::npos; at = text.find(at_rest, at + 1))
    text.replace(at, at_rest.size(), fmt::format(", {}, {}]", y, z));
  return text;
}

// Loud music at beat `beat`: no quiet, every level lively.
core::features::MusicFrame loud_at(float beat) {
  core::features::MusicFrame m;
  m.time_s = beat / 2.0f;
  m.tempo_bpm = 120.0f;
  m.beat = beat;
  m.bar = beat / 4.0f;
  m.energy = 0.8f;
  m.bass = 0.6f;
  m.mid = 0.4f;
  m.high = 0.5f;
  m.kick_strength[3] = 1.0f;
  return m;
}

bool shown(const GInst& row) { return row.m0 != render::cine::Vec4{} || row.m1 != render::cine::Vec4{}; }

// The face, wearing the visor from the start and the orb when asked.
sc::Model face(bool gear, bool orb) {
  sc::Model m = head("head.glb");
  if (gear) {
    m = with_gear(std::move(m), "gear/gear.json");
    m.face->gear->active = "visor";
  }
  if (orb) {
    core::elements::Elements look = elements({"fx/elements.json"});
    look.active = "all";
    look.size = 2.0f;
    m = with_elements(std::move(m), look);
  }
  return m;
}

class WornPiecesFrame : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    piece_files::write(dir_.path() / "head.glb", "x");
    piece_files::write(dir_.path() / "gear/visor.gltf", lifted(piece_files::gltf({{"visor0"}, {"visor1"}}), 1.2f, 0.2f));
    piece_files::write(dir_.path() / "gear/gear.json",
                       R"({"pieces": [{"name": "visor", "file": "visor.gltf", "covers": "eyes"}]})");
    piece_files::write(dir_.path() / "fx/orb.gltf", piece_files::gltf({{"orb0"}}));
    piece_files::write(dir_.path() / "fx/elements.json",
                       R"({"pieces": [{"name": "orb", "file": "orb.gltf", "kind": "fly"}]})");
  }
  void TearDown() override {
    renderer_.reset();
    RenderGpuTest::TearDown();
  }

  void set(const sc::Scene& scene) {
    renderer_.reset();
    renderer_.emplace(must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()})));
    renderer_->services().models.load_meshes = read_quad;
    test_support::capture_log();
    ASSERT_TRUE(renderer_->set_scene(gpu(), scene, dir_.path(), 0.0f));
    ASSERT_TRUE(slot().shows_cinematic());
  }
  render::SceneSlot& slot() { return renderer_->slot(renderer_->shown()); }
  render::cine::CineState& state() { return *slot().cine->state; }

  // The frame at `music`, read back.
  std::vector<float> draw(const core::features::MusicFrame& music) {
    clock_->advance(std::chrono::milliseconds(100));
    const gpu::Texture target = make_target(kW, kH);
    must(renderer_->render(gpu(), music, view_of(target)));
    std::vector<float> picture = read_half(target);
    EXPECT_TRUE(std::ranges::all_of(picture, [](float v) { return std::isfinite(v); }));
    return picture;
  }

  // Where the part centre of a drawn piece row lands, in pixels: a gear
  // row is in the head's model space under the face's element row, the
  // others in world space.
  std::array<float, 2> landing(const render::cine::elements::PieceRows& piece) {
    const GInst& row = state().model_instances.at(piece.first);
    const render::models::MeshGpu& mesh = *renderer_->meshes().at(piece.mesh);
    const auto& centre = mesh.pieces->parts.at(piece.sub_mesh).position;
    math::Mat4 g;
    for (int k = 0; k < 3; ++k) {
      const render::cine::Vec4& column = k == 0 ? row.m0 : k == 1 ? row.m1 : row.m2;
      for (int r = 0; r < 3; ++r) g.c[k][r] = column[r];
      g.c[k][3] = 0.0f;
    }
    g.c[3] = {row.m3[0], row.m3[1], row.m3[2], 1.0f};
    math::Vec3 at = math::transform_point(g, math::vec3(centre));
    if (std::floor(row.prm[3]) == 1.0f)
      at = math::transform_point(state().elems.at(static_cast<std::size_t>(row.prm[0])).m, at);
    const math::Mat4& vp = *state().view.previous_camera;
    std::array<float, 4> clip{};
    for (int r = 0; r < 4; ++r) clip[r] = vp.c[0][r] * at.x + vp.c[1][r] * at.y + vp.c[2][r] * at.z + vp.c[3][r];
    return {(clip[0] / clip[3] * 0.5f + 0.5f) * kW, (0.5f - clip[1] / clip[3] * 0.5f) * kH};
  }

  // The drawn piece rows of this frame.
  std::vector<render::cine::elements::PieceRows> drawn_pieces() {
    std::vector<render::cine::elements::PieceRows> out;
    for (const auto& piece : state().piece_rows)
      if (piece.count > 0 && shown(state().model_instances.at(piece.first))) out.push_back(piece);
    return out;
  }

  // Every drawn piece changes the picture within two pixels of where it lands.
  void expect_pieces_seen(const std::vector<float>& with, const std::vector<float>& without) {
    const std::vector<render::cine::elements::PieceRows> pieces = drawn_pieces();
    ASSERT_FALSE(pieces.empty());

    for (const auto& piece : pieces) {
      const auto [x, y] = landing(piece);
      bool changed = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
          if (px < 0 || py < 0 || px >= static_cast<int>(kW) || py >= static_cast<int>(kH)) continue;
          const std::size_t at = (static_cast<std::size_t>(py) * kW + static_cast<std::size_t>(px)) * 4;
          for (std::size_t ch = 0; ch < 3; ++ch) changed |= std::fabs(with[at + ch] - without[at + ch]) > 0.02f;
        }
      EXPECT_TRUE(changed) << "mesh " << piece.mesh << " sub-mesh " << piece.sub_mesh << " at " << x << ", " << y;
    }
  }

  static void expect_golden(const std::string& name, const std::vector<float>& picture) {
    auto pixels = encoded(picture);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    EXPECT_TRUE(test_support::matches_golden(name, kW, kH, pixels, {.levels = 3, .share = 0.004}));
  }

  test_support::TempDir dir_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::optional<render::RendererCore> renderer_;
};

TEST_F(WornPiecesFrame, AWornVisorAndAFloatingOrbAreDrawnWhereTheirRowsPutThem) {
  const core::features::MusicFrame music = loud_at(32.25f);
  set(frame_scenes::lit_floor_stage({face(false, false)}));
  const std::vector<float> bare = draw(music);
  EXPECT_TRUE(state().piece_rows.empty());

  set(frame_scenes::lit_floor_stage({face(true, true)}));
  const std::vector<float> worn = draw(music);
  EXPECT_EQ(test_support::captured_log(), "");
  // The visor's two parts, then the orb's one.
  ASSERT_EQ(state().piece_rows.size(), 3u);
  EXPECT_EQ(drawn_pieces().size(), 3u);
  expect_pieces_seen(worn, bare);
  expect_golden("worn-pieces-visor-orb", worn);
}

TEST_F(WornPiecesFrame, FlyersFlyIntoThePictureUnderTheVerbOn) {
  const core::features::MusicFrame music = loud_at(32.25f);
  // In the centre lane, above the horizon: the side lanes may dip under the floor.
  core::flyers::Flyers flying = flyers({"fx/elements.json"});
  flying.lanes = {0.0f, 0.0f, 1.0f};
  set(frame_scenes::lit_floor_stage({face(false, false), flying}));
  ASSERT_TRUE(renderer_->director().forced.apply("flyers off", 0.0f));
  const std::vector<float> off = draw(music);
  EXPECT_TRUE(drawn_pieces().empty());
  ASSERT_TRUE(renderer_->director().forced.apply("flyers on 3", 0.0f));
  const std::vector<float> on = draw(music);
  EXPECT_EQ(test_support::captured_log(), "");
  expect_pieces_seen(on, off);
  expect_golden("worn-pieces-flyers", on);
}

// The visor follows the face's effect channels, in which the gear never
// plays by itself: only the director puts it on and takes it off.
sc::Model directed_face() {
  sc::Model m = face(true, false);
  m.face->gear->active = "auto";
  m.face->gear->assemble_beats = 2.0f;
  core::face_fx::FxDirector& director = m.face->fx_director;
  director.enabled = true;
  director.channels.enabled = true;
  director.channels.list = {core::fx_channels::Channel::Gear};
  director.channels.keys[core::fx_channels::Channel::Gear].weight = 0.0f;
  return m;
}

TEST_F(WornPiecesFrame, TheDirectorsGearCommandsPutTheVisorOnAndTakeItOff) {
  set(frame_scenes::lit_floor_stage({directed_face()}));
  const std::vector<float> before = draw(loud_at(40.0f));
  ASSERT_EQ(state().piece_rows.size(), 2u);
  EXPECT_TRUE(drawn_pieces().empty()) << "the plan never wears the gear";

  ASSERT_TRUE(renderer_->director().forced.apply("on gear", 40.0f));
  const std::vector<float> on = draw(loud_at(43.0f));
  EXPECT_EQ(drawn_pieces().size(), 2u);
  expect_pieces_seen(on, before);

  ASSERT_TRUE(renderer_->director().forced.apply("off gear", 44.0f));
  draw(loud_at(47.0f));
  EXPECT_TRUE(drawn_pieces().empty()) << "gone two beats after the command";
  EXPECT_EQ(test_support::captured_log(), "");
}

TEST_F(WornPiecesFrame, QuietMusicTakesTheForcedVisorOff) {
  set(frame_scenes::lit_floor_stage({directed_face()}));
  ASSERT_TRUE(renderer_->director().forced.apply("on gear", 0.0f));
  draw(loud_at(40.0f));
  ASSERT_EQ(drawn_pieces().size(), 2u);
  core::features::MusicFrame silent = loud_at(40.0f);
  silent.energy = silent.bass = silent.mid = silent.high = silent.kick = 0.0f;
  // The quiet level rises a frame at a time; once it passes 0.95 the gear is gone.
  for (int frame = 0; frame < 40 && !drawn_pieces().empty(); ++frame) draw(silent);
  EXPECT_TRUE(drawn_pieces().empty());
  EXPECT_GT(state().drive.quiet, 0.5f);
}

}  // namespace
}  // namespace render_test::worn_pieces
