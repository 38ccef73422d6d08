// The subject swap: its bookkeeping and weights as plain code, and on
// lavapipe a swap between two subjects' point files from the request to the
// bar line, the crossing that installs the new subject and the end, with the
// refusals and a point file that holds no points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "point_models.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/scene_services.hpp"
#include "render/detail/subjects.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/eventually.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
namespace subjects = render::subjects;
using namespace face_world;

// The source name is built from the id, so "alt" stands for alt.glb in the scene's folder. Leaving
// bars empty matters: swap_bars then falls back to 2, while a number given here is clamped.
sc::Subject subject(std::string id, std::optional<float> bars = std::nullopt) {
  sc::Subject s;
  s.id = id;
  s.src = id + ".glb";
  s.bars = bars;
  return s;
}

TEST(SwapWeights, TravelAndVisibilityFollowTheProgress) {
  struct Row {
    float p, travel, visible;
  };
  for (const Row& row : {Row{0.05f, 0.0f, 0.5f}, {0.45f, 0.5f, 1.0f}, {0.925f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f},
                         {1.0f, 1.0f, 0.0f}}) {
    const auto w = subjects::morph_weights(row.p);
    EXPECT_NEAR(w[0], row.travel, 1e-5f) << row.p;
    EXPECT_NEAR(w[1], row.visible, 1e-5f) << row.p;
  }
}

// Ten bars are cut to 4, half a bar is raised to 1, and a subject without a length gets 2. "back"
// is not in the list, so a swap to it has no length of its own.
TEST(SwapLength, TheSubjectsDurationClampedToOneToFourBars) {
  const std::vector<sc::Subject> list{subject("long", 10.0f), subject("short", 0.5f), subject("plain")};
  EXPECT_EQ(subjects::swap_bars(list, "long", "back"), 4.0f);
  EXPECT_EQ(subjects::swap_bars(list, "short", "back"), 1.0f);
  EXPECT_EQ(subjects::swap_bars(list, "plain", "back"), 2.0f);
  EXPECT_EQ(subjects::swap_bars(list, "back", "short"), 1.0f) << "going back takes the outgoing subject's length";
  // Neither name is in the list, so the 2 bars used for a subject without a length apply here too.
  EXPECT_EQ(subjects::swap_bars(list, "nobody", "back"), 2.0f);
}

// Walks one Swapper through its order of calls: ask accepts a name, start fixes the bar line, tick
// then moves the swap along by beat. Both "face" and "ghost" are missing from the list, but only
// "ghost" is logged.
TEST(Swapper, AsksQueueOnceAndSwapsOnTheBarLine) {
  subjects::Swapper swapper;
  const std::vector<sc::Subject> list{subject("alt")};
  EXPECT_FALSE(swapper.ask(list, subjects::SubjectRequest{"face", 1})) << "a base name is the subject on stage";
  test_support::capture_log();
  EXPECT_FALSE(swapper.ask(list, subjects::SubjectRequest{"ghost", 2}));
  EXPECT_EQ(test_support::captured_log(), "swap: no subject ghost in this scene, line ignored\n");
  EXPECT_EQ(swapper.ask(list, subjects::SubjectRequest{"alt", 3}), "alt");
  // The name is unchanged and so is the number 3, so a request that stays in place over many
  // frames is taken up once.
  EXPECT_FALSE(swapper.ask(list, subjects::SubjectRequest{"alt", 3})) << "the same request again";
  test_support::capture_log();
  // With four beats to a bar, beat 5.5 rounds up to the bar line at 8.0. One bar from there ends
  // at 12.0 and puts the crossing halfway, at 10.0.
  swapper.start(5.5f, 1.0f);
  EXPECT_EQ(test_support::captured_log(), "swap: to alt from beat 8.0 over 1.0 bars\n");
  // A swap that has been started still reports NotRunning until its bar line; 7.9 is just short of
  // 8.0.
  EXPECT_EQ(swapper.tick(7.9f).state, subjects::TickState::NotRunning);
  EXPECT_EQ(swapper.tick(9.0f).state, subjects::TickState::Running);
  // Crossing is reported by this one tick, and current changes with it; the ticks before and after
  // it say Running. A caller has to act on the state when it is returned.
  const auto crossing = swapper.tick(10.0f);
  EXPECT_EQ(crossing.state, subjects::TickState::Crossing);
  EXPECT_EQ(swapper.current, "alt");
  // The tick that reaches the end still answers Running but clears active, so the end is seen in
  // active and not in the state.
  EXPECT_EQ(swapper.tick(12.0f).state, subjects::TickState::Running);
  EXPECT_FALSE(swapper.active);
}

// The placement given at creation must arrive unchanged in hframe, while morph stays zero until a
// frame fills it.
TEST_F(RenderGpuTest, MorphParticlesHoldTheirPointsAndHeadFrame) {
  const std::vector<render::classic::MorphPt> points(3);
  for (const auto& placement : {std::array<float, 4>{0, 0, 0, 1}, std::array<float, 4>{0.5f, 1, 0, 0.25f}}) {
    const auto record = must(render::classic::create_intro_pipeline(device_, points, placement, "vs_pt"));
    EXPECT_EQ(record.point_count, 3u);
    EXPECT_EQ(record.frame_state, 0u);
    EXPECT_EQ(record.uniform_copy.hframe, placement);
    EXPECT_EQ(record.uniform_copy.morph, (std::array<float, 4>{}));
    // Three points take 96, which is 32 for each point.
    EXPECT_EQ(record.points.size(), 96u);
  }
  // The same points must also build with the other vertex entry point, which the loop above does
  // not reach.
  EXPECT_EQ(must(render::classic::create_intro_pipeline(device_, points, {0, 0, 0, 1}, "vs_travel")).point_count, 3u);
}

// Each test gets a renderer already showing a scene with head.glb as its first element and "alt"
// and "nopts" as its subjects. A test writes a request into the shown slot and then draws frames,
// and the frames do the rest.
class SubjectSwapTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    // The model files hold a single letter. What tells the subjects apart in these tests is their
    // names and the points files beside them.
    for (const char* file : {"head.glb", "alt.glb", "nopts.glb"}) piece_files::write(dir.path() / file, "x");
    // The two clouds have different boxes, so a fit shows which file it came from. This one is
    // centred on (1, 1, 0) with a longest side of 2; the one for alt is centred on (0.5, 2, 0)
    // with a longest side of 4.
    point_models::write_bin(dir.path() / "head.glb.points.bin", {{0, 0, 0}, {2, 2, 0}});
    point_models::write_bin(dir.path() / "alt.glb.points.bin", {{0, 0, 0}, {1, 4, 0}});
    scene = frame_scenes::scene_of({head("head.glb"), flyers({})});
    scene.subjects = {subject("alt"), subject("nopts")};
    scene.subjects[1].points = "../outside.bin";  // refused: it leads out of the scene's folder
    // Stands in for the real scene build and only notes which model the scene was built with. It
    // has to be in place before set_scene, which calls it.
    renderer.services().build_scene_vfx = [this](const gpu::Gpu&, render::SceneSlot&, const sc::Scene& built, const fs::path&,
                                                 const render::CineModelEntries&,
                                                 float, render::cine::elements::SurfaceCaches&) -> std::expected<void, std::string> {
      built_with.push_back(std::get<sc::Model>(built.elements[0]).src);
      return {};
    };
    ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
    // Drops the entry from the set-up's own set_scene, so a test sees just the builds it causes.
    built_with.clear();
  }

  // Looks the slot up anew on each call, so a test that sets a scene again gets the slot then on
  // screen.
  render::SceneSlot& on_screen() { return renderer.slot(renderer.shown()); }
  // No refresh from here on: its "swap points:" lines for files that cannot
  // be read would race with the lines a test reads.
  void quiet_refresh() {
    renderer.services().refresh_points = [](subjects::PointCache&, std::vector<std::pair<fs::path, fs::path>>) {};
  }
  // Only stores the request; a later draw picks it up. The number has to differ from the last one
  // used, or the request counts as already handled.
  void ask(std::string name, std::uint64_t number) {
    on_screen().cine->state->swap.request = subjects::SubjectRequest{name, number};
  }
  // Beat is the one field of the music frame that is set, so it alone places a frame within the
  // swap.
  void draw(float beat) {
    auto target = make_target(24, 16, gpu::TextureFormat::Rgba8UnormSrgb);
    core::features::MusicFrame frame;
    frame.beat = beat;
    must(renderer.render(gpu(), frame, view_of(target)));
  }
  // Draws frames at `beat` until the swap has started.
  bool started(float beat) {
    // The morph points are prepared on another thread, so the number of frames until the start
    // varies. Drawing the same beat again keeps the bar line fixed: from 1.0 it is 4.0 however
    // long the wait.
    return test_support::eventually([&] {
      draw(beat);
      return renderer.swapper().active.has_value();
    });
  }

  // Declared before the renderer, and members are destroyed in reverse order, so the folder is
  // still there while the renderer is torn down.
  test_support::TempDir dir;
  render::RendererCore renderer = make_renderer(gpu());
  sc::Scene scene;
  std::vector<std::string> built_with;
};

// The swap runs for 2 bars from beat 4.0, so it crosses at 8.0 and ends at 12.0; the draws below
// fall before, just after and on those beats.
TEST_F(SubjectSwapTest, ASwapCrossesOnTheBarWithTheNewSubjectInstalled) {
  ask("alt", 1);
  test_support::capture_log();
  ASSERT_TRUE(started(1.0f));
  EXPECT_EQ(test_support::captured_log(), "swap: to alt from beat 4.0 over 2.0 bars\n");
  // This refers to the optional itself and not to its content, so the check after the last draw
  // can see it become empty.
  const std::optional<render::cine::SecondSparks>& morph = on_screen().cine->state->second_sparks;
  ASSERT_TRUE(morph) << "the swap's particles are the frame's second sparks system";
  // The points files hold two points each, so the count does not follow from them.
  EXPECT_EQ(morph->system.point_count, 8192u);
  // These are the numbers of alt's cloud: centre (0.5, 2, 0) and 1 / 4 = 0.25 for its longest
  // side.
  EXPECT_EQ(morph->system.uniform_copy.hframe, (std::array<float, 4>{0.5f, 2, 0, 0.25f})) << "the head points' fit";
  EXPECT_EQ(morph->vector, (std::array<float, 4>{0, 1, 0, 2.0f})) << "the new head, preloaded: centre, 1 / scale";
  EXPECT_FALSE(morph->enabled) << "waiting for the bar line";
  ASSERT_TRUE(renderer.swapped_scene());

  draw(6.0f);
  EXPECT_TRUE(morph->enabled);
  // Beat 6.0 is 2 beats into the 8 of the swap, so the progress is 2 / 8 = 0.25.
  EXPECT_EQ((std::array{morph->value, morph->strength}), subjects::morph_weights(0.25f));
  EXPECT_EQ(renderer.swapper().current, "back");
  // Starting the swap builds nothing in the shown scene; that waits for the crossing.
  EXPECT_TRUE(built_with.empty());

  // No frame lands on beat 8.0 itself. The first one past it has to make the crossing.
  draw(8.5f);
  EXPECT_EQ(renderer.swapper().current, "alt");
  EXPECT_EQ(built_with, std::vector<std::string>{"alt.glb"}) << "the new subject's scene is installed";

  draw(12.0f);
  EXPECT_FALSE(renderer.swapper().active);
  EXPECT_FALSE(morph) << "the second system goes with the swap";
  EXPECT_FALSE(renderer.swapped_scene());

  // Asking for the subject on stage does nothing.
  ask("alt", 2);
  // The request has a new number, so it is not dropped as a repeat; it is turned down because
  // "alt" is already current.
  draw(13.0f);
  EXPECT_FALSE(renderer.pending_swap());
  EXPECT_FALSE(renderer.swapper().queued);
}

// The swap through the cinematic frame: a cinematic scene on the stage's
// renderer whose morph sparks the frame fills and draws while the swap
// runs, starting from the tracked face the last frame saw at the crossing.
TEST_F(SubjectSwapTest, TheFrameDrawsTheMorphFromTheTrackedFace) {
  // Puts the real build back in place of the recorder from the set-up. The scene must be set again
  // afterwards, since the one on screen was made with the recorder.
  renderer.services().build_scene_vfx = render::default_scene_services(renderer.once_log()).build_scene_vfx;
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  ASSERT_TRUE(on_screen().shows_cinematic());
  on_screen().cine_scene->sparks_face = true;
  ask("alt", 1);
  ASSERT_TRUE(started(1.0f));
  render::cine::CineState& state = *on_screen().cine->state;
  const std::optional<render::cine::SecondSparks>& morph = state.second_sparks;
  ASSERT_TRUE(morph);
  EXPECT_EQ(morph->uploads, 0u) << "off until the bar line";

  draw(6.0f);
  // The frames drawn while waiting left the count at 0, so this one upload belongs to the frame at
  // beat 6.0.
  EXPECT_EQ(morph->uploads, 1u) << "uploaded, so drawn under draw switch 2";
  EXPECT_TRUE(state.switches.class2);
  const render::classic::IntroU& u = morph->system.uniform_copy;
  const std::array<float, 2> w = subjects::morph_weights(0.25f);
  EXPECT_EQ(u.morph, (std::array<float, 4>{w[0], w[1], 1.0f, 3.0f})) << "filled in the frame";
  EXPECT_EQ(u.res[0], static_cast<float>(state.last_size.width));
  EXPECT_EQ(u.res[1], static_cast<float>(state.last_size.height));

  // The last frame's rows name a tracked face; the crossing keeps it with the last camera.
  ASSERT_TRUE(state.view.previous_camera);
  ASSERT_GE(state.elems.size(), 2u);
  // Clears the mark on each row first, so that row 1, set just below, is the only tracked face.
  // Its position (4, 5, 6) is easy to recognise in the anchor.
  for (render::cine::ElemU& row : state.elems) row.f[3] = 0.0f;
  state.elems[1].f = {1.0f, 2.0f, 3.0f, 1.0f};
  state.elems[1].m.c[3] = {4.0f, 5.0f, 6.0f, 1.0f};
  // Copied before the next draw, so the anchor is compared with the camera as it stood before the
  // crossing frame.
  const render::cine::Mat4 camera = *state.view.previous_camera;
  draw(8.5f);
  ASSERT_EQ(renderer.swapper().current, "alt");
  ASSERT_TRUE(morph) << "the swap still runs";
  EXPECT_TRUE(morph->override_on);
  const render::cine::FaceBlock& anchor = morph->override_block;
  // The block begins with the camera matrix, column by column: index 5 is column 1, row 1, and
  // index 15 is column 3, row 3.
  EXPECT_EQ((std::array{anchor[0], anchor[5], anchor[15]}), (std::array{camera.c[0][0], camera.c[1][1], camera.c[3][3]}));
  // The face's matrix follows the camera's sixteen values, so its fourth column, the position,
  // begins at 16 + 12 = 28.
  EXPECT_EQ((std::array{anchor[28], anchor[29], anchor[30], anchor[32]}), (std::array{4.0f, 5.0f, 6.0f, 1.0f}));
  EXPECT_EQ(morph->system.uniform_copy.apose_vp[0], camera.c[0][0]) << "the sparks start from the anchor";
  // Beat 8.5 is 4.5 beats into a swap of 8, so the progress is 0.5625.
  EXPECT_EQ(morph->system.uniform_copy.morph[1], subjects::morph_weights(4.5f / 8.0f)[1]);
  EXPECT_EQ(morph->uploads, 2u);
}

// The refusal comes in the first frame drawn after the request, with nothing left queued or
// pending. The second draw shows that it is not taken up later either.
TEST_F(SubjectSwapTest, ASubjectWithoutPointsIsRefused) {
  ask("nopts", 1);
  test_support::capture_log();
  draw(1.0f);
  EXPECT_EQ(test_support::captured_log(), "swap: nopts refused: no model\n");
  EXPECT_FALSE(renderer.swapper().queued);
  EXPECT_FALSE(renderer.pending_swap());
  draw(2.0f);
  EXPECT_EQ(renderer.swapper().current, "back");
}

TEST_F(SubjectSwapTest, AFailingMorphThreadStillSwapsWithoutParticles) {
  // Valid JSON, but points is an object where an array is expected, so reading fails after the
  // file has been found.
  piece_files::write(dir.path() / "alt.json", R"({"points": {}})");
  scene.subjects[0].points = "alt.json";
  quiet_refresh();
  // The changed subject and the silenced refresh only count from a new set_scene on; the one in
  // the set-up used alt's own points file.
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  ask("alt", 1);
  test_support::capture_log();
  // Beat 0.0 is itself a bar line, so the swap starts there and not at 4.0. Its 8 beats then put
  // the crossing at 4.0.
  ASSERT_TRUE(started(0.0f));
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("swap: no morph points: {}: points: expected an array\nswap: to alt from beat 0.0 over 2.0 bars\n",
                        (dir.path() / "alt.json").string()));
  EXPECT_FALSE(on_screen().cine->state->second_sparks);
  draw(4.0f);
  EXPECT_EQ(renderer.swapper().current, "alt");
}

TEST_F(SubjectSwapTest, ASceneSetKeepsTheSubjectOnStageOrResetsTheSwap) {
  ask("alt", 1);
  ASSERT_TRUE(started(1.0f));
  draw(9.0f);  // crossed: "alt" is on stage, the swap still runs
  ASSERT_EQ(renderer.swapper().current, "alt");

  // The same scene again: the running swap and the subject carry over.
  built_with.clear();
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  EXPECT_EQ(renderer.swapper().current, "alt");
  EXPECT_TRUE(renderer.swapper().active);
  // Setting the scene builds it with its own head first. The subject on stage is put in by a
  // second build, so the order of the two entries matters.
  EXPECT_EQ(built_with, (std::vector<std::string>{"head.glb", "alt.glb"})) << "the scene, then its subject re-fitted";

  // A scene whose subject cannot be loaded: the subject is not kept.
  quiet_refresh();
  sc::Scene broken = scene;
  // Only the model's file name changes; the id stays "alt", so the scene still lists the subject
  // and the failure comes from loading it.
  broken.subjects[0].src = "gone.glb";
  test_support::capture_log();
  // Losing the subject does not fail the call: the scene is set, the loss is logged, and "back" is
  // current again.
  ASSERT_TRUE(renderer.set_scene(gpu(), broken, dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("swap: alt not kept: {}: not found\n", (dir.path() / "gone.glb").string()));
  EXPECT_EQ(renderer.swapper().current, "back");

  // A scene without the subject: the swap is reset without a word.
  sc::Scene without = scene;
  without.subjects = {subject("nopts")};
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), without, dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  EXPECT_FALSE(renderer.swapper().active);
  EXPECT_FALSE(renderer.swapped_scene());
  // The particles must go with the swap, as no later tick would clear them once active is empty.
  EXPECT_FALSE(on_screen().cine->state->second_sparks);
}

}  // namespace
}  // namespace render_test
