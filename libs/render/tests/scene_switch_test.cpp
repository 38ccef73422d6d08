// The scene switch on lavapipe: element loading through the model cache and
// the clip reader, slot choice and crossfade, the two failure outcomes,
// cache freshness and eviction, prewarm and the output pipelines it makes,
// and a scene read from a world package drawn through the renderer.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "core/scene.hpp"
#include "frame_scenes.hpp"
#include "json/parse.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"
#include "solid_clip.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
using render::RendererCore;
using render::SceneFade;

// The renderer and the targets that are drawn into share this size. A picture read back has 24 *
// 16 * 4 = 1536 bytes.
constexpr std::uint32_t kSwitchWidth = 24;
constexpr std::uint32_t kSwitchHeight = 16;

// A small two-triangle model.
render::models::MeshData quad() {
  render::models::MeshData mesh;
  for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}}) {
    mesh.vertices.push_back({{x, y, 0.0f}, {0, 0, 1}, {0, 0}});
  }
  // Both triangles, (0, 1, 2) and (1, 3, 2), run counter-clockwise seen from +z, which agrees with
  // the normals. The part below spans all six indices.
  mesh.indices = {0, 1, 2, 1, 3, 2};
  mesh.parts.push_back({{}, 0, 6, 0});
  return mesh;
}

sc::Model model(std::string src) {
  sc::Model m;
  m.src = std::move(src);
  return m;
}

sc::ClipLayer clip(std::string src) {
  sc::ClipLayer c;
  c.src = std::move(src);
  return c;
}

// The fixture swaps the file-reading services of a real renderer for stubs that look only at
// whether a file exists. A test therefore steers loading by touching or leaving out files in dir,
// and counts model reads through models_read. Slots, caches, fades and drawing stay the renderer's
// own.
class SceneSwitchTest : public RenderGpuTest {
 protected:
  // A renderer whose model reader makes a quad of any file that exists, and
  // whose clip reader opens a solid green clip for any file that exists.
  RendererCore make_renderer() {
    RendererCore renderer =
        must(RendererCore::create(gpu(), kSwitchWidth, kSwitchHeight, {.cine_share = cine_share()}));
    // The stub captures the fixture, so a renderer made here must not outlive the test object.
    // Renderers held as locals of a test body meet this.
    renderer.services().models.load_meshes =
        [this](const fs::path& path) -> std::expected<render::models::MeshData, std::string> {
      // The path is recorded before the existence check, so a read that fails counts as a read
      // too.
      models_read.push_back(path.string());
      if (!fs::exists(path)) return std::unexpected(path.string() + ": not found");
      return quad();
    };
    // The default opener is copied before it is replaced. A missing file still goes to it, so
    // tests see its real error text, such as the \"No such file or directory\" that the prewarm
    // test compares.
    auto open = renderer.services().open_clip;
    renderer.services().open_clip =
        [open](const fs::path& path) -> std::expected<std::unique_ptr<render::ClipSource>, std::string> {
      if (!fs::exists(path)) return open(path);
      return std::make_unique<SolidClip>(ClipHeader{8, 8, 30.0f, 1, BlockFormat::Bc1},
                                         std::map<std::uint32_t, std::array<std::uint8_t, 4>>{{0, kGreen}});
    };
    return renderer;
  }

  // The content seldom matters, because the stubs check only that the file exists. The folder must
  // already be there: an output stream creates no directories, and a failed open would pass
  // silently here.
  void touch(const std::string& name, const std::string& text = "x") {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  // Only the time is set in the frame, so two calls with the same t differ only through the
  // renderer's state. The result holds four bytes a pixel, with no padding handled by the callers.
  std::vector<std::uint8_t> draw(RendererCore& renderer, float t) {
    auto target = make_target(kSwitchWidth, kSwitchHeight, gpu::TextureFormat::Rgba8UnormSrgb);
    core::features::MusicFrame frame;
    frame.time_s = t;
    must(renderer.render(gpu(), frame, view_of(target)));
    return read_bytes(target);
  }

  static bool empty(RendererCore& renderer) { return !renderer.slot(0).occupied() && !renderer.slot(1).occupied(); }

  test_support::TempDir dir;
  std::vector<std::string> models_read;
  // The plain scene most tests start from. It names no file, and it can be compared with the scene
  // that a slot keeps in its prep.
  const sc::Scene cubes = frame_scenes::scene_of({frame_scenes::field(8)});
};

TEST_F(SceneSwitchTest, SceneWithoutElementsFillsAnEmptyPlan) {
  RendererCore renderer = make_renderer();
  // The last argument is the fade duration; 0 asks for a switch without a crossfade.
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({}), dir.path(), 0.0f));
  const auto& slot = renderer.slot(renderer.shown());
  ASSERT_TRUE(slot.prep);
  EXPECT_FALSE(slot.prep->any);
  EXPECT_TRUE(slot.prep->preps.empty());
  // A plan exists but has nothing to draw, so the slot gets no post resources. A scene with a
  // field does get them, as the next test checks.
  EXPECT_FALSE(slot.post);
}

TEST_F(SceneSwitchTest, FadesAlternateSlotsAndAnEmptySlotSwitchesAtOnce) {
  RendererCore renderer = make_renderer();
  // A duration of 1 is given, yet no fade starts: neither slot is occupied, so there is nothing to
  // fade from, and slot 0 is shown at once.
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 1.0f));
  EXPECT_EQ(renderer.shown(), 0u);
  EXPECT_EQ(renderer.fade().phase, SceneFade::Phase::None);
  EXPECT_TRUE(renderer.slot(0).post);
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 2.5f));
  EXPECT_EQ(renderer.shown(), 1u);
  // The phase is still pending because no frame has been rendered since the switch.
  EXPECT_EQ(renderer.fade().phase, SceneFade::Phase::Pending);
  EXPECT_EQ(renderer.fade().duration, 2.5f);
  EXPECT_TRUE(renderer.slot(0).occupied()) << "the outgoing slot stays under the fade";
  // The earlier fade has not run, since nothing was drawn, and the switch still goes back to slot
  // 0. Slot choice therefore does not wait for a fade to end.
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 1.0f));
  EXPECT_EQ(renderer.shown(), 0u);
  // With no fade the scene is rebuilt in the slot already shown, so the index stays 0 and the
  // other slot is released.
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  EXPECT_EQ(renderer.shown(), 0u);
  EXPECT_EQ(renderer.fade().phase, SceneFade::Phase::None);
  EXPECT_FALSE(renderer.slot(1).occupied());
}

TEST_F(SceneSwitchTest, BuiltinMeshNamesReadNoFile) {
  RendererCore renderer = make_renderer();
  sc::Field torus = frame_scenes::field(4);
  torus.mesh = "torus";
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({torus}), dir.path(), 0.0f));
  EXPECT_TRUE(models_read.empty());
  EXPECT_TRUE(renderer.scene_files().empty());
  // Names are matched by case: \"torus\" is built in, while \"Torus\" is taken as a file in the
  // scene folder. The file is touched so that the stub reader finds it.
  torus.mesh = "Torus";
  touch("Torus");
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({torus}), dir.path(), 0.0f));
  EXPECT_EQ(models_read, std::vector<std::string>{(dir.path() / "Torus").string()});
  // One file was read, so the other five entries of the mesh table come from no file.
  EXPECT_EQ(renderer.meshes().size(), 6u);
}

TEST_F(SceneSwitchTest, UnloadableModelOrClipLeavesSlotsAndFadeAsTheyWere) {
  RendererCore renderer = make_renderer();
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  // The valid field in front of the broken element shows that a failure later in the list still
  // leaves nothing half switched. A clip and a model are tried because they are loaded by
  // different services.
  for (const sc::Element& broken : {sc::Element{clip("gone.clip")}, sc::Element{model("gone.glb")}}) {
    auto set = renderer.set_scene(gpu(), frame_scenes::scene_of({frame_scenes::field(2), broken}), dir.path(), 1.0f);
    ASSERT_FALSE(set);
    // The two readers word their errors differently, so only the common start of both paths is
    // compared.
    EXPECT_TRUE(set.error().starts_with((dir.path() / "gone").string())) << set.error();
    EXPECT_EQ(renderer.shown(), 0u);
    EXPECT_EQ(renderer.fade().phase, SceneFade::Phase::None);
    ASSERT_TRUE(renderer.slot(0).prep);
    EXPECT_EQ(renderer.slot(0).prep->scene, cubes);
    EXPECT_FALSE(renderer.slot(1).occupied());
  }
  // A failed read leaves no entry behind under its path, and the built-in meshes of the other
  // scenes are not kept in this cache.
  EXPECT_TRUE(renderer.model_cache().empty());
}

TEST_F(SceneSwitchTest, CinematicEffectsFailureLeavesTheSlotSwitched) {
  RendererCore renderer = make_renderer();
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  int builds = 0;
  renderer.services().build_scene_vfx = [&](const gpu::Gpu&, render::SceneSlot&, const sc::Scene&, const fs::path&,
                                            const render::CineModelEntries& entries,
                                            float, render::cine::elements::SurfaceCaches&) -> std::expected<void, std::string> {
    ++builds;
    // The entries run parallel to the scene's elements, so there are three here although no
    // element is a model.
    EXPECT_EQ(entries.size(), 3u);
    return std::unexpected("effects: no pipeline");
  };
  touch("loop.clip");
  const sc::Scene cinematic = frame_scenes::scene_of(
      {frame_scenes::field(2), clip("loop.clip"), core::text::Text::from_word("ZZ")});
  ASSERT_TRUE(cinematic.cinematic());
  // In contrast to a file that can't be loaded, an error from the effects build comes after the
  // switch. The call returns the error, yet slot 1 is shown and holds the new scene and its opened
  // clip. The slot's source and the text layer are made after that build, so they are absent.
  auto set = renderer.set_scene(gpu(), cinematic, dir.path(), 1.0f);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "effects: no pipeline");
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(renderer.shown(), 1u);
  const auto& slot = renderer.slot(1);
  ASSERT_TRUE(slot.prep);
  EXPECT_EQ(slot.prep->scene, cinematic);
  EXPECT_EQ(slot.clips.size(), 1u);
  EXPECT_FALSE(slot.source) << "steps after the effects build ran";
  EXPECT_FALSE(renderer.text_layer()) << "steps after the effects build ran";

  // Only this one service goes back to its default. The clip stub stays in place, because
  // loop.clip holds no real clip data.
  renderer.services().build_scene_vfx = render::default_scene_services(renderer.once_log()).build_scene_vfx;
  ASSERT_TRUE(renderer.set_scene(gpu(), cinematic, dir.path(), 0.0f));
  EXPECT_TRUE(renderer.slot(renderer.shown()).source);
  EXPECT_TRUE(renderer.text_layer());
}

TEST_F(SceneSwitchTest, EachRendererSamplesItsScenesThroughCachesOfItsOwn) {
  // The caches a cinematic build is handed, per renderer; the renderer is
  // moved once after it starts, as its creation moves it.
  using Caches = render::cine::elements::SurfaceCaches;
  // The returned stub keeps a reference to the vector, so the vectors are declared before the
  // renderers that hold the stubs.
  const auto record = [](std::vector<const Caches*>& seen) {
    return [&seen](const gpu::Gpu&, render::SceneSlot&, const sc::Scene&, const fs::path&,
                   const render::CineModelEntries&, float, Caches& surfaces) -> std::expected<void, std::string> {
      // Only the address is kept. For it to match after the renderer has moved, the caches must
      // live at a place that the move does not change.
      seen.push_back(&surfaces);
      return {};
    };
  };
  const sc::Scene cinematic = frame_scenes::scene_of({frame_scenes::field(2), core::text::Text::from_word("ZZ")});
  ASSERT_TRUE(cinematic.cinematic());
  std::vector<const Caches*> first;
  std::vector<const Caches*> second;
  RendererCore one = make_renderer();
  one.services().build_scene_vfx = record(first);
  ASSERT_TRUE(one.set_scene(gpu(), cinematic, dir.path(), 0.0f));
  // The stub moves along with the services, which is why first receives a second entry from the
  // next scene set. The moved-from renderer is not used again.
  RendererCore moved = std::move(one);
  ASSERT_TRUE(moved.set_scene(gpu(), cinematic, dir.path(), 1.0f));
  // The first renderer is still alive here, so different addresses cannot be explained or hidden
  // by freed memory being used again.
  RendererCore other = make_renderer();
  other.services().build_scene_vfx = record(second);
  ASSERT_TRUE(other.set_scene(gpu(), cinematic, dir.path(), 0.0f));
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0], first[1]) << "one renderer keeps its caches across scene sets and moves";
  EXPECT_NE(second[0], first[0]);
}

TEST_F(SceneSwitchTest, SettingACinematicSceneBuildsItsElements) {
  RendererCore renderer = make_renderer();
  core::visuals::World crystals;
  crystals.kind = core::visuals::WorldKind::Crystals;
  core::visuals::Emitter emitter;
  emitter.count = 5000;
  const sc::Scene cinematic = frame_scenes::scene_of(
      {crystals, frame_scenes::tunnel(6, 1.0f), emitter, core::visuals::Floor{}, core::visuals::Light{}});
  ASSERT_TRUE(renderer.set_scene(gpu(), cinematic, dir.path(), 0.0f));
  const auto& built = renderer.slot(renderer.shown()).cine_scene;
  ASSERT_TRUE(built);
  EXPECT_EQ(built->worlds.size(), 1u);
  EXPECT_EQ(built->tunnel_items.size(), 1u);
  ASSERT_EQ(built->particle_systems.size(), 1u);
  EXPECT_EQ(built->particle_systems[0].count, 5000u);
  EXPECT_TRUE(built->floor);
  // The light is the fifth element, yet the entry is 0, so the order does not hold element indices
  // of the scene.
  EXPECT_EQ(built->light_order, (std::vector<std::size_t>{0}));

  core::visuals::Character hero;
  hero.src = "hero.gkch";
  hero.count = 10;
  auto refused = renderer.set_scene(gpu(), frame_scenes::scene_of({crystals, hero}), dir.path(), 0.0f);
  ASSERT_FALSE(refused);
  // The message carries the src as the scene gives it, without the scene folder in front.
  EXPECT_EQ(refused.error(), "hero.gkch: character files need crates/character");
}

TEST_F(SceneSwitchTest, RunwaysAreExpandedForTheCall) {
  RendererCore renderer = make_renderer();
  int expansions = 0;
  // The stub returns a scene unlike the one passed in, so the slot shows which of the two was
  // used. The slot keeps the expanded scene in its prep.
  renderer.services().expand_runways = [&](const sc::Scene&) -> std::optional<sc::Scene> {
    ++expansions;
    return cubes;
  };
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  // The service is asked only when the scene has a runway; the first call has none and leaves the
  // count at 0.
  EXPECT_EQ(expansions, 0) << "a scene without runways is taken as it is";
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({core::runway::Runway{}}), dir.path(), 0.0f));
  EXPECT_EQ(expansions, 1);
  EXPECT_EQ(renderer.slot(renderer.shown()).prep->scene, cubes);
}

TEST_F(SceneSwitchTest, ClassicSceneLeavesTheTextLayerAlone) {
  RendererCore renderer = make_renderer();
  // The cue is set before any scene. Switching to a classic scene must neither drop the layer nor
  // clear the text it already holds.
  renderer.set_text(gpu(), core::text::TextCue{core::text::Text::from_word("AB")});
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  ASSERT_TRUE(renderer.text_layer() && renderer.text_layer()->text());
  EXPECT_EQ(renderer.text_layer()->text()->text, "AB");
}

TEST_F(SceneSwitchTest, EveryFrameUpdatesTheTextLayerWithTheStagesCueOrTheScenesText) {
  RendererCore renderer = make_renderer();
  sc::Scene with_text = cubes;
  core::text::Text element = core::text::Text::from_word("SC");
  element.from = 40;
  with_text.elements.push_back(element);
  ASSERT_TRUE(renderer.set_scene(gpu(), with_text, dir.path(), 0.0f));
  ASSERT_TRUE(renderer.text_layer()) << "a scene with a text element makes the layer";
  renderer.set_text(gpu(), core::text::TextCue{core::text::Text::from_word("AB"), 6.0f, 0.0f});
  // Waiting for both texts here makes the ready() answers below depend on the bar and not on how
  // far the preparation has come.
  renderer.wait_text(gpu(), std::span(&element, 1));
  // Each call renders a whole frame, because it is the render that brings the text layer up to
  // date with the bar. ready() is read after it.
  auto frame_at = [&](float bar) {
    auto target = make_target(kSwitchWidth, kSwitchHeight, gpu::TextureFormat::Rgba8UnormSrgb);
    core::features::MusicFrame frame;
    frame.bar = bar;
    must(renderer.render(gpu(), frame, view_of(target)));
    return renderer.text_layer()->ready();
  };
  EXPECT_TRUE(frame_at(1.0f)) << "the stage's cue";
  EXPECT_FALSE(frame_at(8.5f)) << "released at bar 6, its exit over at 8";
  // Clearing the stage's cue lets the scene's own text through. Its element starts at bar 40, so
  // 39 shows nothing and 41 does.
  renderer.set_text(gpu(), std::nullopt);
  EXPECT_FALSE(frame_at(39.0f)) << "the scene's text starts at its from bar";
  EXPECT_TRUE(frame_at(41.0f));
  ASSERT_TRUE(renderer.text_layer()->scene_cue());
  EXPECT_EQ(renderer.text_layer()->scene_cue()->cue.text.text, "SC");
}

TEST_F(SceneSwitchTest, ChangedFileReloadsAndKeepsTheOldEntryAsStale) {
  RendererCore renderer = make_renderer();
  touch("m.glb");
  const sc::Scene scene = frame_scenes::scene_of({model("m.glb")});
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  // Cache keys are full paths, not the src written in the scene.
  const std::string key = (dir.path() / "m.glb").string();
  ASSERT_EQ(renderer.model_cache().count(key), 1u);
  // The slot is an index into meshes(). It is kept to follow the old mesh after the path has been
  // given a new one.
  const std::size_t first = renderer.model_cache().at(key).slot;
  EXPECT_EQ(renderer.scene_files(), std::vector<std::string>{key});

  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(models_read.size(), 1u) << "an unchanged file is not read again";

  // The time is moved by hand because the content stays the same and a quick rewrite could land on
  // the same time stamp. The time alone must cause the reload.
  fs::last_write_time(dir.path() / "m.glb", fs::last_write_time(dir.path() / "m.glb") + std::chrono::seconds(5));
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(models_read.size(), 2u);
  // The old entry is renamed after its mesh index: with first equal to 5, the key would be the
  // path followed by \"#stale5\". The path itself then leads to the new mesh in another slot,
  // while the old mesh stays loaded.
  const std::string stale = key + "#stale" + std::to_string(first);
  ASSERT_EQ(renderer.model_cache().count(stale), 1u);
  EXPECT_EQ(renderer.model_cache().at(stale).slot, first);
  EXPECT_NE(renderer.model_cache().at(key).slot, first);
  EXPECT_TRUE(renderer.meshes()[first]);

  fs::remove(dir.path() / "m.glb");
  // With the file gone there is no newer time to compare, so the cached mesh goes on serving and
  // the reader is not called.
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(models_read.size(), 2u) << "a deleted file keeps its cached mesh";
}

TEST_F(SceneSwitchTest, KeysDifferingByADoubledSeparatorShareOneEntry) {
  RendererCore renderer = make_renderer();
  touch("m.glb");
  ASSERT_TRUE(renderer.load_model_cached(gpu(), (dir.path() / "m.glb").string()));
  // The two strings differ by \"//./\" but name one file, so the key has to be normalised before
  // the lookup. Otherwise the same model would be read and held twice.
  ASSERT_TRUE(renderer.load_model_cached(gpu(), dir.path().string() + "//./m.glb"));
  EXPECT_EQ(models_read.size(), 1u);
  EXPECT_EQ(renderer.model_cache().size(), 1u);
}

TEST_F(SceneSwitchTest, EvictionKeepsThisSceneAndTheOneBefore) {
  RendererCore renderer = make_renderer();
  renderer.set_cache_budget(1);  // every model is over budget
  for (const char* name : {"a.glb", "b.glb", "c.glb"}) touch(name);
  auto key = [&](const char* name) { return (dir.path() / name).string(); };
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({model("a.glb")}), dir.path(), 0.0f));
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({model("b.glb")}), dir.path(), 0.0f));
  // Both models exceed the budget, yet a.glb stays because it belonged to the scene before. The
  // call for c.glb moves that window on, leaving b.glb and c.glb.
  EXPECT_EQ(renderer.model_cache().size(), 2u) << "the scene before survives one more call";
  const std::size_t a_slot = renderer.model_cache().at(key("a.glb")).slot;
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({model("c.glb")}), dir.path(), 0.0f));
  EXPECT_EQ(renderer.model_cache().count(key("a.glb")), 0u);
  EXPECT_EQ(renderer.model_cache().count(key("b.glb")), 1u);
  // Eviction empties the table entry but does not remove it, so the indices held for other models
  // stay valid.
  EXPECT_FALSE(renderer.meshes()[a_slot]);
  // The freed slot is used again before the table grows.
  const std::size_t table = renderer.meshes().size();
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({model("a.glb")}), dir.path(), 0.0f));
  EXPECT_EQ(renderer.model_cache().at(key("a.glb")).slot, a_slot);
  EXPECT_EQ(renderer.meshes().size(), table);
}

sc::Subject subject(std::string id, std::string src) {
  sc::Subject s;
  s.id = std::move(id);
  s.src = std::move(src);
  return s;
}

TEST_F(SceneSwitchTest, SubjectPointsRefreshOnAThreadJoinedWithTheRenderer) {
  using Pairs = std::vector<std::pair<fs::path, fs::path>>;
  // Declared outside the block because the refresh stub writes it from the renderer's thread. It
  // is read after the block has ended, when the renderer's destruction has joined that thread, so
  // no lock is needed.
  Pairs refreshed;
  {
    RendererCore renderer = make_renderer();
    // The stub gives \"ghost\" no points file, which tests a subject that has a model but no
    // points.
    renderer.services().subject_points = [](const sc::Scene&, const fs::path& d,
                                            std::string_view id) -> std::optional<fs::path> {
      if (id == "ghost") return std::nullopt;
      return d / (std::string(id) + ".pts");
    };
    renderer.services().refresh_points = [&](render::subjects::PointCache&, Pairs pairs) { refreshed = std::move(pairs); };
    sc::Scene scene = frame_scenes::scene_of({core::text::Text::from_word("ZZ")});
    scene.subjects = {subject("cat", "c.glb"), subject("ghost", "g.glb")};
    ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
    const auto at = [&](const char* name) { return (dir.path() / name).string(); };
    // The subjects' model files are listed first, the ghost's among them, and then the one points
    // path found. None of these files exists in the folder, and the scene is still set.
    EXPECT_EQ(renderer.scene_files(), (std::vector<std::string>{at("c.glb"), at("g.glb"), at("cat.pts")}));
  }
  // The first path of the pair comes from asking the stub for the id \"back\", which is no subject
  // of this scene. The ghost contributes no pair.
  EXPECT_EQ(refreshed, (Pairs{{dir.path() / "back.pts", dir.path() / "cat.pts"}}));
}

TEST_F(SceneSwitchTest, RefitReplacesTheSubjectEntryAndRebuildsTheEffects) {
  RendererCore renderer = make_renderer();
  touch("m.glb");
  touch("n.glb");
  // The stub names element 0 as the subject, which is the model in both scenes below.
  renderer.services().subject_slot = [](const sc::Scene&) -> std::optional<std::size_t> { return 0; };
  std::vector<render::CineModelEntries> built;
  renderer.services().build_scene_vfx = [&](const gpu::Gpu&, render::SceneSlot&, const sc::Scene&, const fs::path&,
                                            const render::CineModelEntries& entries,
                                            float, render::cine::elements::SurfaceCaches&) -> std::expected<void, std::string> {
    // The entries are copied, because they are compared after the calls that passed them have
    // returned.
    built.push_back(entries);
    return {};
  };
  const sc::Element text = core::text::Text::from_word("ZZ");
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({model("m.glb"), text}), dir.path(), 0.0f));
  ASSERT_TRUE(renderer.refit_subject_model(gpu(), frame_scenes::scene_of({model("n.glb"), text}), dir.path()));
  ASSERT_EQ(built.size(), 2u);
  ASSERT_TRUE(built[0][0] && built[1][0]);
  // The text element has an entry in the list too, but an empty one, since it uses no model.
  EXPECT_FALSE(built[1][1]);
  EXPECT_EQ(built[1][0]->model_slot, renderer.model_cache().at((dir.path() / "n.glb").string()).slot);
  EXPECT_NE(built[1][0]->model_slot, built[0][0]->model_slot);
  auto missing = renderer.refit_subject_model(gpu(), frame_scenes::scene_of({model("gone.glb")}), dir.path());
  ASSERT_FALSE(missing);
  // The missing file is found before the effects build is reached, so the count stays at 2.
  EXPECT_EQ(built.size(), 2u);
}

TEST_F(SceneSwitchTest, PrewarmEmptiesBothSlots) {
  RendererCore renderer = make_renderer();
  // An empty list is no error and leaves the slots empty.
  EXPECT_TRUE(renderer.prewarm(gpu(), {}, dir.path()));
  EXPECT_TRUE(empty(renderer));
  ASSERT_TRUE(renderer.set_scene(gpu(), cubes, dir.path(), 0.0f));
  const std::vector<sc::Scene> scenes{cubes, frame_scenes::scene_of({frame_scenes::tunnel(6, 1.0f)})};
  ASSERT_TRUE(renderer.prewarm(gpu(), scenes, dir.path()));
  // Even the scene set before the call is gone from its slot. A caller must therefore prewarm
  // first and set the scene to show afterwards.
  EXPECT_TRUE(empty(renderer));
  EXPECT_EQ(renderer.fade().phase, SceneFade::Phase::None);
  // Emptying a slot clears its scene but keeps its post resources, so they show that both slots
  // were drawn with.
  EXPECT_TRUE(renderer.slot(0).post && renderer.slot(1).post) << "each slot drew the scene once";

  sc::Scene broken = frame_scenes::scene_of({clip("gone.clip")});
  // The error is prefixed with the scene's name, so that a failure in a list of scenes can be
  // placed.
  broken.name = "broken";
  auto warmed = renderer.prewarm(gpu(), std::vector<sc::Scene>{broken}, dir.path());
  ASSERT_FALSE(warmed);
  EXPECT_EQ(warmed.error(), "broken: " + (dir.path() / "gone.clip").string() + ": No such file or directory");
  EXPECT_TRUE(empty(renderer));
}

TEST_F(SceneSwitchTest, PrewarmPipesMakesFiveOutputPipelinesOnce) {
  RendererCore renderer = make_renderer();
  const std::size_t before = renderer.pipelines().output_cache.size();
  must(renderer.prewarm_pipes(gpu(), gpu::TextureFormat::Bgra8Unorm));
  // A reference, so the last check sees the cache as it stands after the second call.
  const auto& cache = renderer.pipelines().output_cache;
  ASSERT_EQ(cache.size(), before + 5);
  EXPECT_EQ(std::ranges::count_if(cache, [](const auto& e) { return e.first.format == gpu::TextureFormat::Bgra8Unorm; }),
            4);
  EXPECT_EQ(std::ranges::count_if(cache, [](const auto& e) { return e.first.format == gpu::TextureFormat::Rgba16Float; }),
            1);
  // The same format again must find all five pipelines in the cache and add none.
  must(renderer.prewarm_pipes(gpu(), gpu::TextureFormat::Bgra8Unorm));
  EXPECT_EQ(cache.size(), before + 5);
}

// A world package's scene.json with built-in fields, a tunnel, particles
// and a clip layer, read as the stage reads it, warmed, set and drawn.
TEST_F(SceneSwitchTest, WorldPackageSceneIsDrawn) {
  // touch() creates no folders, so the clip's folder is made first.
  fs::create_directories(dir.path() / "clips");
  touch("clips/glow.clip");
  touch("scene.json", R"({"name":"package","palette":["#000000","#ff8000","#00ff00"],"seed":7,
    "elements":[{"type":"field","mesh":"ico","layout":"ring","count":12,"radius":2,"size":0.6,"color":1},
                {"type":"tunnel","sides":6,"radius":3,"spacing":1,"speed":1},
                {"type":"particles","count":200,"spread":4,"speed":1,"size":0.1},
                {"type":"clip","src":"clips/glow.clip","opacity":0.5,"blend":"add"}]})");
  std::ifstream file(dir.path() / "scene.json");
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  auto tree = json::parse(text, json::kSortedTree);
  ASSERT_TRUE(tree) << tree.error().message;
  auto scene = sc::read_scene_tree(*tree);
  ASSERT_TRUE(scene) << scene.error().message;

  RendererCore renderer = make_renderer();
  // Drawn before any scene is set and at the same time as the picture below, so the two can differ
  // only through the scene.
  const auto black = draw(renderer, 0.5f);
  // Prewarming comes before the switch, because it leaves both slots empty.
  ASSERT_TRUE(renderer.prewarm(gpu(), std::vector<sc::Scene>{*scene}, dir.path()));
  ASSERT_TRUE(renderer.set_scene(gpu(), *scene, dir.path(), 0.0f));
  // The format must be the one draw() renders into. With another, the frame would make its own
  // pipelines and the size check below would fail.
  must(renderer.prewarm_pipes(gpu(), gpu::TextureFormat::Rgba8UnormSrgb));
  const std::size_t pipes = renderer.pipelines().output_cache.size();
  const auto picture = draw(renderer, 0.5f);
  EXPECT_NE(picture, black);
  EXPECT_EQ(renderer.pipelines().output_cache.size(), pipes) << "the frame asked for a pipeline not prewarmed";
  std::size_t lit = 0;
  // The sum is compared with 0 before it is added, so each pixel counts once. Alpha is left out,
  // since a black pixel can still be opaque.
  for (std::size_t i = 0; i < picture.size(); i += 4) lit += picture[i] + picture[i + 1] + picture[i + 2] > 0;
  // With 1536 bytes the bound is 192, and the target has 384 pixels, so more than half of them
  // must be lit.
  EXPECT_GT(lit, picture.size() / 8) << "the scene covers the target, not the empty stage";
}

}  // namespace
}  // namespace render_test
