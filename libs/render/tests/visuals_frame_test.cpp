// The cinematic frame driver on lavapipe: a small prepared scene (terrain,
// floor, two lights, one emitter under a static camera) drawn end to end
// at 96 x 54 against its golden, a second frame with history, tables that
// outgrow their buffers, and the stage's renderer drawing a cinematic scene.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <optional>

#include "cine_frame_fixture.hpp"
#include "core/world_override.hpp"
#include "frame_scenes.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "render/detail/cine/scene_start.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "render/detail/models/upload.hpp"
#include "render/detail/renderer_core.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace sc = core::scene;
namespace vis = render::cine;

constexpr std::uint32_t kVisW = 96;
constexpr std::uint32_t kVisH = 54;

sc::Scene small_stage(std::size_t worlds = 1, std::size_t emitters = 1,
                      core::visuals::WorldKind kind = core::visuals::WorldKind::Terrain) {
  std::vector<sc::Element> elements;
  for (std::size_t i = 0; i < worlds; ++i) {
    core::visuals::World terrain;
    terrain.kind = kind;
    terrain.seed = 3 + i;
    terrain.transform.position = {0.0f, 0.0f, -20.0f - 4.0f * static_cast<float>(i)};
    elements.emplace_back(terrain);
  }
  // A white floor: palette entry 0 is black, and the floor is what the
  // bottom rows show.
  core::visuals::Floor floor;
  floor.color = 1;
  elements.emplace_back(floor);
  core::visuals::Light sun;
  sun.kind = core::visuals::LightKind::Sun;
  sun.position = {3.0f, 10.0f, 4.0f};
  sun.shadow = true;
  sun.intensity = 2.0f;
  elements.emplace_back(sun);
  core::visuals::Light point;
  point.kind = core::visuals::LightKind::Point;
  point.position = {-3.0f, 2.0f, -4.0f};
  point.color = 3;
  elements.emplace_back(point);
  for (std::size_t i = 0; i < emitters; ++i) {
    core::visuals::Emitter emitter;
    emitter.count = 2000;
    emitter.position = {0.0f, 1.5f, 0.0f};
    elements.emplace_back(emitter);
  }
  sc::Scene scene = frame_scenes::scene_of(std::move(elements), sc::CameraMode::Static);
  scene.palette = {"#000000", "#ffffff", "#ff8000", "#4080ff"};
  return scene;
}

core::features::MusicFrame music_at(float t) {
  core::features::MusicFrame music;
  music.time_s = t;
  music.tempo_bpm = 120.0f;
  music.beat = t * 2.0f;
  music.bar = music.beat / 4.0f;
  return music;
}

class VisualsFrameTest : public CineFrameTest {
 protected:
  render::cine::elements::SurfaceCaches surfaces_;
  struct View {
    vis::CineResources resources;
    vis::prep::CineScene scene;
  };
  View view_of_stage(const sc::Scene& stage) {
    test_support::TempDir assets;
    View view{must(vis::CineResources::create(device_)), must(render::cine::elements::build_elements(stage, assets.path(), {}, 1.0f, surfaces_, {}))};
    vis::start_cine_scene(*view.resources.state, view.scene, stage);
    return view;
  }
  // One frame into `output`, submitted.
  void frame(View& view, const gpu::Texture& output, float t, base::Clock& clock = *base::system_clock()) {
    auto encoder = device_.create_command_encoder("test frame");
    const gpu::TextureView target = view_of(output);
    record_frame({view.resources, view.scene, clock}, encoder, target, kVisW, kVisH, music_at(t));
    submit(encoder);
  }
};

TEST_F(VisualsFrameTest, ASmallStageEndToEndThenAgainWithHistory) {
  View view = view_of_stage(small_stage());
  const gpu::Texture output = make_target(kVisW, kVisH);
  frame(view, output, 1.0f);
  const std::vector<float> first = read_half(output);
  ASSERT_TRUE(std::ranges::all_of(first, [](float v) { return std::isfinite(v); }));
  EXPECT_TRUE(test_support::matches_golden("cine-frame-small-stage", kVisW, kVisH, encoded(first),
                                           {.levels = 2, .share = 0.002}));
  const vis::CineState& state = *view.resources.state;
  EXPECT_EQ(state.history, 1u);
  EXPECT_TRUE(state.view.previous_camera);

  frame(view, output, 1.0f);
  const std::vector<float> second = read_half(output);
  // The same time with history: the antialiasing blends in the previous
  // frame, so the pictures differ only a little and only where edges are.
  double difference = 0;
  for (std::size_t i = 0; i < first.size(); ++i) difference += std::fabs(first[i] - second[i]);
  EXPECT_LT(difference / static_cast<double>(first.size()), 0.02);
  EXPECT_EQ(state.history, 0u);
}

// The step is the frame's own clock's time since the last frame, whatever
// the time of the machine, so that a frame is a function of its inputs.
TEST_F(VisualsFrameTest, TheFrameStepIsTheGivenClocksTimeSinceTheLastFrame) {
  // A blob for the terrain, whose height field is the slowest part of a frame on the processor.
  View view = view_of_stage(small_stage(1, 1, core::visuals::WorldKind::Blob));
  const gpu::Texture output = make_target(kVisW, kVisH);
  test_support::HeldClock clock;
  const vis::CineState& state = *view.resources.state;
  frame(view, output, 1.0f, clock);
  EXPECT_EQ(state.step_seconds, 0.0f) << "the first frame has no step";
  clock.advance(std::chrono::milliseconds(70));
  frame(view, output, 1.07f, clock);
  EXPECT_FLOAT_EQ(state.step_seconds, 0.07f);
  frame(view, output, 1.14f, clock);
  EXPECT_EQ(state.step_seconds, 0.0f) << "a held clock gives no step";
}

// A scene document as a world package holds it: every kind of element the
// element builder turns into worlds, rings, particle systems, floor and
// lights, read from its text rather than built as records.
constexpr const char* kDocumentStage = R"({"name":"document","seed":7,
  "palette":["#000000","#ffffff","#ff8000","#4080ff","#40ff80"],
  "camera":{"mode":"static"},
  "elements":[
    {"type":"floor","color":1,"grid":0.5},
    {"type":"world","kind":"terrain","seed":3,"transform":{"position":[-6,0,-22]}},
    {"type":"world","kind":"crystals","seed":5,"transform":{"position":[6,0,-18]}},
    {"type":"tunnel","sides":6,"radius":3,"spacing":1,"speed":1},
    {"type":"emitter","count":3000,"mode":"attractor","attractor":"lorenz","position":[0,2,-4],"color":2},
    {"type":"particles","count":1500,"spread":4,"speed":1,"size":0.1,"color":4},
    {"type":"light","kind":"sun","position":[3,10,4],"shadow":true,"intensity":2},
    {"type":"light","kind":"point","position":[-3,2,-4],"color":3},
    {"type":"light","kind":"spot","position":[0,6,2],"target":[0,0,-6],"color":2,"intensity":3}]})";

TEST_F(VisualsFrameTest, ASceneDocumentIsBuiltAndDrawnEndToEnd) {
  const auto stage = sc::read_scene(kDocumentStage);
  ASSERT_TRUE(stage) << stage.error().message;
  View view = view_of_stage(*stage);
  EXPECT_EQ(view.scene.lights.size(), 3u);
  const gpu::Texture output = make_target(kVisW, kVisH);
  frame(view, output, 2.0f);
  const std::vector<float> picture = read_half(output);
  ASSERT_TRUE(std::ranges::all_of(picture, [](float v) { return std::isfinite(v); }));
  EXPECT_TRUE(test_support::matches_golden("cine-frame-document-stage", kVisW, kVisH, encoded(picture),
                                           {.levels = 2, .share = 0.002}));
}

TEST_F(VisualsFrameTest, TablesThatOutgrowTheirBuffersGrowAndTheGroupsFollow) {
  // Blobs: sixteen terrains' height fields take seconds to draw on the
  // processor, and what grows here is the rows, whatever the worlds look like.
  constexpr auto kWorld = core::visuals::WorldKind::Blob;
  const gpu::Texture output = make_target(kVisW, kVisH);
  View small = view_of_stage(small_stage(1, 1, kWorld));
  frame(small, output, 1.0f);
  const std::vector<float> expected = read_half(output);

  View view = view_of_stage(small_stage(16, 9, kWorld));
  frame(view, output, 1.0f);
  EXPECT_GE(view.resources.elems.capacity, 17u * sizeof(vis::Elem));
  EXPECT_GE(view.resources.emits.capacity, 9u * sizeof(vis::Emit));
  EXPECT_EQ(view.resources.state->elems.size(), 17u) << "16 worlds, then the floor";
  // The floor, the 17th row, reaches the picture as in the small stage
  // (its bottom rows show only the floor, with the further lit worlds
  // reflected in it).
  const std::vector<float> drawn = read_half(output);
  for (std::uint32_t x : {10u, 48u, 85u}) {
    const std::size_t i = ((kVisH - 2) * kVisW + x) * 4;
    EXPECT_GT(drawn[i + 1], 0.0f);
    EXPECT_NEAR(drawn[i + 1], expected[i + 1], 0.5f * expected[i + 1]) << x;
  }
}

// A fractal tunnel, a world without a mesh: its pass writes its row after
// the scene's own rows and the geometry pass draws it from that row.
TEST_F(VisualsFrameTest, AFractalTunnelWritesItsWorldRowAndIsDrawn) {
  const gpu::Texture output = make_target(kVisW, kVisH);
  View plain = view_of_stage(small_stage());
  frame(plain, output, 60.0f);
  const std::vector<float> without = read_half(output);

  sc::Scene stage = small_stage();
  stage.elements.emplace_back(core::tunnel::FractalTunnel{});
  View view = view_of_stage(stage);
  frame(view, output, 60.0f);
  const vis::CineState& state = *view.resources.state;
  ASSERT_EQ(state.worlds.instances.size(), 1u);
  const vis::worlds::WorldInstance& tunnel = state.worlds.instances[0];
  EXPECT_EQ(tunnel.kind, vis::worlds::WorldKind::Tunnel);
  EXPECT_EQ(tunnel.row, plain.resources.state->elems.size()) << "after the scene's own rows";
  ASSERT_LT(tunnel.row, state.elems.size());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(state.elems[tunnel.row].gx[1]), vis::worlds::kFirstWorldId);
  EXPECT_NE(read_half(output), without) << "the tunnel's program drew";
}

// A world director shows one world at a time: of a tunnel and a prism field
// in its roster a frame draws only the world the director has current, and
// neither while the face shows.
TEST_F(VisualsFrameTest, AWorldDirectorDrawsOnlyTheWorldItShows) {
  namespace wd = core::world_director;
  sc::Scene stage = small_stage();
  stage.elements.emplace_back(wd::WorldDirector{});
  stage.elements.emplace_back(core::tunnel::FractalTunnel{});
  stage.elements.emplace_back(core::prism::PrismField{});
  // What the director shows at a few times, as a first frame at that time asks it.
  const View probe = view_of_stage(stage);
  ASSERT_TRUE(probe.scene.world_director);
  ASSERT_EQ(probe.scene.world_roster.count(), 2u);
  const auto pick_at = [&](float t) {
    wd::Override chain;  // the show starts without overrides
    const float beat = music_at(t).beat;
    wd::settle(*probe.scene.world_director, probe.scene.world_director_seed, probe.scene.world_roster, chain, beat);
    return wd::now(*probe.scene.world_director, probe.scene.world_director_seed, probe.scene.world_roster, chain, beat);
  };
  std::optional<float> world_time, face_time;
  for (float t = 4.0f; t < 600.0f && !(world_time && face_time); t += 4.0f) {
    const wd::WorldPick pick = pick_at(t);
    if (pick.kind == wd::SegmentKind::World && pick.weight > 0.99f && !world_time) world_time = t;
    if (pick.kind == wd::SegmentKind::Face && !face_time) face_time = t;
  }
  ASSERT_TRUE(world_time && face_time);
  const gpu::Texture output = make_target(kVisW, kVisH);

  View shown = view_of_stage(stage);
  frame(shown, output, *world_time);
  const wd::WorldPick pick = pick_at(*world_time);
  const vis::worlds::Worlds& worlds = shown.resources.state->worlds;
  ASSERT_EQ(worlds.rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(worlds.rows[i].flags, vis::worlds::kAmountSet) << i;
    EXPECT_FLOAT_EQ(worlds.rows[i].amount, i == pick.index ? pick.weight : 0.0f) << i;
  }
  for (const vis::worlds::WorldInstance& instance : worlds.instances)
    EXPECT_EQ(instance.kind, pick.index == 0 ? vis::worlds::WorldKind::Tunnel : vis::worlds::WorldKind::Prism);
  if (pick.index == 0) {
    EXPECT_EQ(worlds.instances.size(), 1u) << "the tunnel shown";
  }

  View face = view_of_stage(stage);
  frame(face, output, *face_time);
  EXPECT_TRUE(face.resources.state->worlds.instances.empty()) << "the face shows, no world";
}

// The director's eye look cues are the looks the eyes swarm is cued with.
TEST_F(VisualsFrameTest, TheDirectorsEyeLookCuesReachTheSwarm) {
  const gpu::Texture output = make_target(kVisW, kVisH);
  View view = view_of_stage(small_stage());
  frame(view, output, 1.0f);
  EXPECT_TRUE(view.resources.state->look_cues.empty());
  ASSERT_TRUE(view.scene.forced.apply("eyes look", 6.0f));
  ASSERT_TRUE(view.scene.forced.apply("on eyes", 9.5f));
  frame(view, output, 5.0f);
  EXPECT_EQ(view.resources.state->look_cues, (std::vector<float>{6.0f, 9.5f}));
}

// A wire list longer than the buffer's room: the frame grows the buffer,
// writes the list and draws its glow over all of it.
TEST_F(VisualsFrameTest, AWireListOutgrowingItsBufferIsWrittenAndDrawn) {
  const gpu::Texture output = make_target(kVisW, kVisH);
  View view = view_of_stage(small_stage());
  view.scene.wire_list.assign(100, render::wire::WireInst{});
  view.scene.wire_ranges = {40, 60};
  view.resources.state->wire_glow = 1.0f;
  frame(view, output, 1.0f);
  EXPECT_GE(view.resources.wire.capacity, 100u * sizeof(render::wire::WireInst));
  EXPECT_TRUE(std::ranges::all_of(read_half(output), [](float v) { return std::isfinite(v); }));
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// The way the stage meets it: a cinematic scene set on the stage's renderer
// and drawn into a real-size target; the empty-stage path would leave black.
class CinematicStageTest : public VisualsFrameTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(CinematicStageTest, TheRendererDrawsTheSceneAtRealSize) {
  constexpr std::uint32_t kW = 1920, kH = 1080;
  render::RendererCore renderer = must(render::RendererCore::create(gpu(), kW, kH, {.scale = GetParam(), .cine_share = cine_share()}));
  test_support::TempDir dir;
  must(renderer.set_scene(gpu(), small_stage(), dir.path(), 0.0f));
  ASSERT_TRUE(renderer.slot(renderer.shown()).shows_cinematic());
  const gpu::Texture target = make_target(kW, kH);
  must(renderer.render(gpu(), music_at(1.0f), view_of(target)));
  const std::vector<float> pixels = read_half(target);
  const auto luma = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
    return pixels[i] + pixels[i + 1] + pixels[i + 2];
  };
  EXPECT_GT(luma(kW / 2, 10), 0.05f) << "the sky";
  EXPECT_GT(luma(960, 360), 2.0f * luma(200, 360)) << "the emitter's light above the stage's centre";
  EXPECT_GT(luma(kW / 2, kH - 60), 0.0f) << "the floor";
  EXPECT_LT(luma(kW / 2, kH - 60), luma(kW / 2, 300)) << "the floor, darker than the horizon";
}

INSTANTIATE_TEST_SUITE_P(RenderScales, CinematicStageTest, ::testing::Values(1u, 2u));

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

namespace fx = render::cine::vfx;

// The effect state of a face scene with one always-on flipbook of a white
// atlas that the effect step makes an opaque white sprite over the middle
// of the frame, between the static camera at (0, 2, 10) and the floor.
fx::VfxState white_sprite_state(const gpu::Device& device, const gpu::Queue& queue) {
  fx::VfxState state = must(fx::VfxState::create(device, queue));
  core::vfx::Vfx flipbook;
  flipbook.anchor = core::vfx::VfxAnchor::World;
  flipbook.loop = true;
  flipbook.position = {0.0f, 1.0f, 5.0f};
  flipbook.size = 3.0f;
  flipbook.intensity = 1.0f;
  flipbook.react = 0.0f;  // full strength without music
  // Past the stage's elements: its channel value is 1.
  state.items.push_back({.record = flipbook, .has_book = true, .element = 100});
  const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
  fx::Book book;
  book.atlas = must(render::models::create_image_texture(device, queue, 4, 4, white, true));
  book.emission = {{1.0f, 1.0f, 1.0f}};
  state.books.push_back(std::move(book));
  return state;
}

// The effects before the depth of field with the aperture on and after the
// motion blur with it off; then the view's targets are made again for
// another size, and the effect groups over the old ones with them.
TEST_F(VisualsFrameTest, TheEffectPassesDrawOverTheFrameWithTheApertureOnAndOff) {
  for (const float aperture : {0.0f, 0.6f}) {
    SCOPED_TRACE(testing::Message() << "aperture " << aperture);
    sc::Scene stage = small_stage();
    stage.camera.aperture = aperture;
    const gpu::Texture output = make_target(kVisW, kVisH);
    View plain = view_of_stage(stage);
    frame(plain, output, 1.0f);
    const std::vector<float> without = read_half(output);

    View view = view_of_stage(stage);
    view.resources.state->visuals.vfx = white_sprite_state(device_, queue_);
    frame(view, output, 1.0f);
    const std::vector<float> with = read_half(output);
    const auto at = [](const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
      const std::size_t i = (std::size_t{y} * kVisW + x) * 4;
      return std::array{picture[i], picture[i + 1], picture[i + 2]};
    };
    // The white sprite covers the middle of the scene, well above the lit
    // floor behind it; the frame's corner keeps the scene.
    const auto middle_with = at(with, kVisW / 2, kVisH / 2);
    const auto middle_without = at(without, kVisW / 2, kVisH / 2);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_GT(middle_with[c], 0.5f);
      EXPECT_GT(middle_with[c], middle_without[c] + 0.2f);
    }
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(at(with, 2, 2)[c], at(without, 2, 2)[c], 0.01f);

    // Another size: the targets and the effect groups are made again.
    auto encoder = device_.create_command_encoder("smaller frame");
    const gpu::Texture smaller = make_target(kVisW / 2, kVisH / 2);
    record_frame({view.resources, view.scene}, encoder, view_of(smaller), kVisW / 2, kVisH / 2, music_at(1.0f));
    submit(encoder);
    const std::vector<float> small = read_half(smaller);
    const std::size_t middle = (std::size_t{kVisH / 4} * (kVisW / 2) + kVisW / 4) * 4;
    EXPECT_GT(small[middle], 0.5f) << "the sprite over the smaller frame";
  }
}

// A face scene's effects as a scene set leaves them: a flipbook sprite, a
// plasma crown with its laser and light, a storm bank flashing on every
// heard beat and an orbit group of glass prisms, around the default face.
fx::VfxState face_scene_effects(const gpu::Device& device, const gpu::Queue& queue) {
  fx::VfxState state = white_sprite_state(device, queue);
  state.items[0].record.position = {-1.6f, 1.2f, 4.0f};
  state.items[0].record.size = 1.0f;
  core::vfx::Vfx crown;
  crown.kind = core::vfx::VfxKind::Plasma;
  crown.anchor = core::vfx::VfxAnchor::Crown;
  crown.size = 1.2f;
  crown.color = 3;
  crown.beam = 1.0f;
  crown.light = 1.0f;
  crown.react = 0.0f;
  core::vfx::Vfx bank;
  bank.kind = core::vfx::VfxKind::Clouds;
  bank.anchor = core::vfx::VfxAnchor::World;
  bank.position = {1.8f, 1.5f, 2.0f};
  bank.size = 2.0f;
  bank.color = 2;
  bank.flash.share = 1.0f;
  bank.react = 0.0f;
  for (core::vfx::Vfx& v : std::array{std::ref(crown), std::ref(bank)}) {
    v.trigger.mode = core::vfx::VfxMode::Always;
    state.items.push_back({.record = v, .element = 100});
  }
  core::vfx::Orbit orbit;
  orbit.count = 12;
  orbit.kinds = {core::vfx::OrbitKind::Prism};
  orbit.radius = {10.0f, 18.0f};
  orbit.size = {0.3f, 0.5f};
  orbit.color = 2;
  orbit.color2 = 3;
  state.orbit_runs.push_back({.record = orbit, .element = 100, .seed = 11});
  return state;
}

TEST_F(VisualsFrameTest, AFaceScenesEffectsDrawWithTheirLightsBeforeAndAfterTheDepthOfField) {
  for (const float aperture : {0.0f, 0.6f}) {
    SCOPED_TRACE(testing::Message() << "aperture " << aperture);
    sc::Scene stage = small_stage();
    stage.camera.aperture = aperture;
    View view = view_of_stage(stage);
    view.resources.state->visuals.vfx = face_scene_effects(device_, queue_);
    const gpu::Texture output = make_target(kVisW, kVisH);
    auto encoder = device_.create_command_encoder("face scene frame");
    core::features::MusicFrame music = music_at(2.1f);
    music.kick_strength.fill(1.0f);  // every beat heard: the storm flashes
    record_frame({view.resources, view.scene}, encoder, view_of(output), kVisW, kVisH, music);
    submit(encoder);
    const fx::VfxState& effects = *view.resources.state->visuals.vfx;
    // Flipbook, crown, laser, storm bank, then the twelve prisms in one run.
    ASSERT_EQ(effects.instances.size(), 16u);
    EXPECT_EQ(effects.instances[2].a[0], 5.0f);
    EXPECT_GT(effects.instances[3].d[0], 0.0f) << "the storm flashes";
    EXPECT_EQ(effects.draws.back().count, 12u);
    EXPECT_EQ(effects.lights_added, 1u) << "the crown's light";
    const std::vector<float> picture = read_half(output);
    ASSERT_TRUE(std::ranges::all_of(picture, [](float v) { return std::isfinite(v); }));
    EXPECT_TRUE(test_support::matches_golden(aperture > 0.0f ? "cine-frame-face-effects-aperture" : "cine-frame-face-effects",
                                             kVisW, kVisH, encoded(picture), {.levels = 2, .share = 0.002}));
  }
}

}  // namespace
}  // namespace render_test
