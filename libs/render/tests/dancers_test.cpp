// The stage dancers: which scene names bring them, where their files are
// found, and the one load per renderer with its failures on lavapipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "character/testing/cast_files.hpp"
#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace dancers = render::cine::dancers;

// Follows the path from a scene's name to a loaded cast: the name decides whether dancers are
// wanted, a climb through the parent folders finds the character assets, and the renderer then
// loads the heroes and the dance pack together. The first tests call the name and folder functions
// directly on temporary folder trees. The later ones go through a renderer, which keeps a loaded
// cast across scenes and remembers a failed load so that the next scene does not try again. Log
// capture starts just before the step being checked, so its text can be compared.
TEST(StageDancers, NamesEndingInDancersBringThem) {
  struct Row {
    std::string name;
    bool brings;
  };
  // The match is on the exact ending: no word break is needed before it ("backdancers"), but case
  // and a trailing space count. "ancers" and the empty name are shorter than the ending itself.
  // Only the first entry spells out Row, which is enough for the list's element type to be
  // deduced.
  for (const Row& row : {Row{"stage dancers", true}, {"dancers", true}, {"backdancers", true},
                         {"stage Dancers", false}, {"stage dancers ", false}, {"dancers2", false},
                         {"ancers", false}, {"", false}}) {
    EXPECT_EQ(dancers::brings_dancers(row.name), row.brings) << row.name;
  }
}

TEST(StageDancers, TheAssetsFolderIsTheFirstAncestorWithHeroes) {
  test_support::TempDir dir;
  const fs::path world = dir.path() / "packages/one/world";
  fs::create_directories(world);
  fs::create_directories(dir.path() / "assets/characters/heroes");
  fs::create_directories(dir.path() / "packages/assets/characters");  // no heroes: passed over
  // The climb from packages/one/world passes packages, whose assets/characters has no heroes
  // folder, and ends at the temporary folder.
  EXPECT_EQ(dancers::find_assets(world), dir.path() / "assets/characters");
  fs::create_directories(world / "assets/characters/heroes");
  EXPECT_EQ(dancers::find_assets(world), world / "assets/characters") << "the folder itself comes first";
  // An empty folder gives no result; it is not read as the current folder.
  EXPECT_FALSE(dancers::find_assets(""));
  // A relative start is taken from the current folder.
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the check.
  // EXPECT rather than ASSERT lets that line run even when the comparison fails.
  fs::current_path(dir.path() / "packages");
  EXPECT_EQ(dancers::find_assets("one/world"), world / "assets/characters");
  fs::current_path(before);
  // The hero paths are only joined, not looked up: no heroes folder stands directly in the world
  // here, yet its paths come back.
  EXPECT_EQ(dancers::hero_paths(world).at(1), world / "heroes/dancer-m1.gkch");
}

// The studio installs each world as "<data>/stage-assets/worlds/<id>" and
// keeps the dancers' shared cast in "<data>/stage-assets/assets/characters":
// every installed world finds it, unless the world brings its own cast.
TEST(StageDancers, EveryInstalledWorldFindsTheStudiosSharedCast) {
  test_support::TempDir data;
  const fs::path stage_assets = data.path() / "stage-assets";
  const fs::path cast = stage_assets / "assets/characters";
  fs::create_directories(cast / "heroes");
  // The dotted id makes sure a folder name that seems to have an extension is searched like the
  // other.
  for (const char* id : {"neon", "rooftop.v2"}) {
    const fs::path world = stage_assets / "worlds" / id;
    fs::create_directories(world);
    EXPECT_EQ(dancers::find_assets(world), cast) << id;
    // The cast hangs directly from stage-assets, so this passes only if the search includes its
    // upper limit.
    EXPECT_EQ(dancers::find_assets(world, stage_assets), cast) << id << ", searching no higher than stage-assets";
  }
  const fs::path own = stage_assets / "worlds/own";
  fs::create_directories(own / "assets/characters/heroes");
  EXPECT_EQ(dancers::find_assets(own), own / "assets/characters");
  EXPECT_EQ(dancers::find_assets(own, stage_assets), own / "assets/characters");
  EXPECT_EQ(dancers::hero_paths(cast).front(), cast / "heroes/dancer-f1.gkch");
}

// With the renderer's assets folder known the search stops there: a cast
// above the studio's data is never found, and a folder outside the assets
// folder is searched alone.
TEST(StageDancers, TheSearchGoesNoHigherThanTheAssetsFolder) {
  test_support::TempDir data;
  const fs::path top = data.path() / "stage-assets";
  const fs::path above = data.path() / "assets/characters";  // beside the studio's data, above its assets
  fs::create_directories(above / "heroes");
  fs::create_directories(top / "worlds/neon");
  fs::create_directories(data.path() / "elsewhere/world");
  struct Case {
    const char* name;
    fs::path folder;
    // An empty path sets no limit, and the search climbs as far as it can.
    fs::path top;
    std::optional<fs::path> found;
  } const cases[] = {
      {"an installed world stops at the assets folder", top / "worlds/neon", top, std::nullopt},
      {"the same world with no assets folder known", top / "worlds/neon", {}, above},
      {"the assets folder written with a trailing separator", top / "worlds/neon", top / "", std::nullopt},
      {"the assets folder written through its worlds", top / "worlds/neon", top / "worlds/..", std::nullopt},
      {"a folder outside the assets folder is searched alone", data.path() / "elsewhere/world", top, std::nullopt},
      {"the assets folder's parent is outside it", data.path(), top, above},
  };
  // The trailing separator and "worlds/.." are other spellings of the same folder. If the limit
  // were compared as plain text they would not match, and the search would climb on to the cast
  // above. In the last case the start is outside the limit and is searched alone, but it holds
  // that cast itself.
  for (const Case& c : cases) EXPECT_EQ(dancers::find_assets(c.folder, c.top), c.found) << c.name;

  // Created only now: with a cast in stage-assets, the cases above would have found it before
  // reaching the limit.
  fs::create_directories(top / "assets/characters/heroes");
  EXPECT_EQ(dancers::find_assets(top / "worlds/neon", top), top / "assets/characters") << "the studio's own cast";
  EXPECT_EQ(dancers::find_assets(top, top), top / "assets/characters") << "the assets folder itself is searched";
}

// Each test gets its own temporary folder with an empty world in it. The character assets are not
// written by SetUp, so a test can start without them and add them later.
class DancersTest : public RenderGpuTest {
 protected:
  // The character assets with three heroes and, when asked, the dance pack.
  void write_assets(bool with_pack) {
    const fs::path assets =
        character::testing::write_character_assets(dir.path(), 8, character::testing::stage_dance_pack(1, 300));
    // The pack is written in both cases and then deleted, so the heroes are the same and only the
    // pack is absent.
    if (!with_pack) fs::remove(assets / "dance/dance-app.gkdl");
  }
  // A cinematic scene of this name with nothing else to load.
  core::scene::Scene named(std::string name) {
    // The flyers element is what makes the scene cinematic; the classic scene further down is made
    // from a field element instead.
    auto scene = frame_scenes::scene_of({face_world::flyers({})});
    scene.name = std::move(name);
    return scene;
  }
  // Two levels below the temporary folder, so the cast in assets/characters is reached only by
  // climbing past packages.
  fs::path world() const { return dir.path() / "packages/neon"; }

  void SetUp() override {
    RenderGpuTest::SetUp();
    fs::create_directories(world());
  }

  test_support::TempDir dir;
};

TEST_F(DancersTest, ADancersSceneLoadsThemOnceWithTheirPlaces) {
  write_assets(true);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  ASSERT_TRUE(renderer.set_scene(gpu(), named("rooftop"), world(), 0.0f));
  EXPECT_FALSE(renderer.dancers());
  // A cinematic scene builds the pipeline set; the dancers later load with that same set.
  ASSERT_TRUE(renderer.has_cine_pipelines());
  // The address is kept to show below that loading the dancers did not build a second pipeline
  // set.
  const render::cine::CinePipelines* built = must(renderer.ensure_cine_pipelines(gpu()));

  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("stage dancers"), world(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  ASSERT_TRUE(renderer.dancers());
  EXPECT_EQ(renderer.dancers()->heroes.at(2), dir.path() / "assets/characters/heroes/dancer-f2.gkch");
  ASSERT_TRUE(renderer.stage_dance());
  ASSERT_EQ(renderer.stage_dance()->places.size(), 3u);
  // One place for each hero. The outer two mirror each other: x is -1.7 and 1.7, and the last
  // value turns from 0.25 to -0.25.
  EXPECT_EQ(renderer.stage_dance()->places[0], (dancers::Place{-1.7f, 0.0f, 0.1f, 0.25f}));
  EXPECT_EQ(renderer.stage_dance()->places[2], (dancers::Place{1.7f, 0.0f, 0.1f, -0.25f}));

  EXPECT_EQ(must(renderer.ensure_cine_pipelines(gpu())), built);

  // They stay through other scenes and are not loaded again.
  const auto* loaded = &*renderer.dancers();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("rooftop"), world(), 0.0f));
  ASSERT_TRUE(renderer.set_scene(gpu(), named("dancers"), world(), 0.0f));
  EXPECT_EQ(&*renderer.dancers(), loaded);
  EXPECT_TRUE(renderer.stage_dance());
}

// A renderer told its assets folder does not take a cast from above it.
TEST_F(DancersTest, ACastAboveTheAssetsFolderIsNotTaken) {
  write_assets(true);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  // Must come before set_scene, which runs the search. With packages as the limit, only
  // packages/neon and packages are looked at, one level short of the cast.
  renderer.set_assets_folder(dir.path() / "packages");
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("stage dancers"), world(), 0.0f));
  const std::string log = test_support::captured_log();
  EXPECT_NE(log.find("dancers: no assets/characters near"), std::string::npos) << log;
  EXPECT_FALSE(renderer.dancers());
  EXPECT_TRUE(renderer.dancers_failed());
}

// The name fits and the cast is complete, so only the kind of scene can keep the dancers away.
TEST_F(DancersTest, AClassicSceneNeverBringsThem) {
  write_assets(true);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  auto classic = frame_scenes::scene_of({frame_scenes::field(2)});
  classic.name = "dancers";
  ASSERT_TRUE(renderer.set_scene(gpu(), classic, world(), 0.0f));
  EXPECT_FALSE(renderer.dancers());
}

TEST_F(DancersTest, AfterOneFailureNothingIsRetriedOrPrinted) {
  render::RendererCore renderer = face_world::make_renderer(gpu());
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("dancers"), world(), 0.0f)) << "the scene stays set";
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("\tdancers: no assets/characters near {}\n", world().string()));
  EXPECT_TRUE(renderer.dancers_failed());

  // From here a load would succeed if it were tried, so a silent log and no dancers show that the
  // first failure is remembered.
  write_assets(true);
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("dancers"), world(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  EXPECT_FALSE(renderer.dancers());
}

TEST_F(DancersTest, AMissingDancePackLeavesNeitherDancersNorDriver) {
  write_assets(false);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  test_support::capture_log();
  renderer.prepare_dancers(gpu(), world());
  const std::string line = test_support::captured_log();
  // Only the start of the line is compared; the reason after the path is left open.
  EXPECT_TRUE(line.starts_with(
      fmt::format("\tdancers: {}: ", (dir.path() / "assets/characters/dance/dance-app.gkdl").string())))
      << line;
  EXPECT_FALSE(renderer.dancers()) << "the dancers loaded before the pack are dropped";
  EXPECT_FALSE(renderer.stage_dance());
  EXPECT_TRUE(renderer.dancers_failed());
}

TEST_F(DancersTest, AFailedLoadKeepsTheDancersThereWere) {
  write_assets(true);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  renderer.prepare_dancers(gpu(), world());
  ASSERT_TRUE(renderer.dancers());
  const fs::path broken = dir.path() / "broken.gkch";
  piece_files::write(broken, "PNG!");
  const fs::path heroes[] = {broken};
  // Called directly, the load returns its error to the caller. The new cast replaces the old one
  // only on success, so the three heroes and their dance stay.
  auto loaded = renderer.load_dancers(gpu(), heroes);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), broken.string() + ": not an GKCH file");
  EXPECT_EQ(renderer.dancers()->heroes.size(), 3u);
  EXPECT_TRUE(renderer.stage_dance());
}

TEST_F(DancersTest, EveryFileIsReadBeforeTheCastIsCounted) {
  const fs::path assets = character::testing::write_character_assets(dir.path(), 8, {});
  std::vector<fs::path> heroes = dancers::hero_paths(assets);
  // Two repeats bring the three heroes to five, one over the limit of four. Every file is
  // readable, so the count is the only thing to refuse.
  heroes.push_back(heroes[0]);
  heroes.push_back(heroes[1]);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  const render::cine::CinePipelines* set = must(renderer.ensure_cine_pipelines(gpu()));
  auto loaded = dancers::Dancers::load(device_, dancers::particle_layouts(*set), heroes);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "dancers: 5 characters, at most 4");
  // Still five entries, but now the last cannot be read. Getting the file's error instead of the
  // count's shows that reading comes first.
  heroes.back() = dir.path() / "missing.gkch";
  loaded = dancers::Dancers::load(device_, dancers::particle_layouts(*set), heroes);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), heroes.back().string() + ": No such file or directory") << "the unreadable fifth";
}

TEST_F(DancersTest, ACinematicFrameOfADancersSceneDrivesUploadsAndSplatsThem) {
  character::testing::write_character_assets(dir.path(), 3000, character::testing::stage_dance_pack(2, 600));
  constexpr std::uint32_t kW = 96, kH = 54;
  core::features::MusicFrame music;
  // The fields agree with each other: 2 s at 120 bpm is beat 4, which is bar 1 at four beats a
  // bar.
  music.time_s = 2.0f;
  music.tempo_bpm = 120.0f;
  music.beat = 4.0f;
  music.bar = 1.0f;
  music.energy = 0.6f;
  const auto light_of = [&](const std::string& name, render::RendererCore& renderer) {
    // Set before the scene, whose models are loaded through this service.
    renderer.services().models.load_meshes = face_world::read_quad;
    must(renderer.set_scene(gpu(), named(name), world(), 0.0f));
    const gpu::Texture target = make_target(kW, kH);
    must(renderer.render(gpu(), music, view_of(target)));
    double sum = 0;
    for (float v : read_half(target)) sum += v;
    return sum;
  };
  // A renderer for each scene, so neither picture carries anything over from the other.
  render::RendererCore plain = must(render::RendererCore::create(gpu(), kW, kH, {.cine_share = cine_share()}));
  render::RendererCore staged = must(render::RendererCore::create(gpu(), kW, kH, {.cine_share = cine_share()}));
  const double without = light_of("stage", plain);
  const double with = light_of("stage dancers", staged);
  ASSERT_TRUE(staged.dancers());
  // There are four slots and three heroes, so the last stays 0.
  EXPECT_EQ(staged.dancers()->posed, (std::array<std::uint8_t, 4>{1, 1, 1, 0})) << "the frame drove the dance";
  // 3 heroes with the 3000 passed to write_character_assets above make 9000.
  EXPECT_EQ(staged.dancers()->staging.misc[1], 9000.0f) << "and uploaded the parameters";
  EXPECT_GT(with, without) << "the dancers' light is in the picture";
}

TEST_F(DancersTest, ACutShortPackIsReportedOnceAndTheSceneRunsOn) {
  write_assets(true);
  const fs::path pack = dir.path() / "assets/characters/dance/dance-app.gkdl";
  character::testing::Bytes bytes = character::testing::stage_dance_pack(1, 300).bytes();
  // Written over the whole pack from write_assets, so the file exists and opens but ends 100 bytes
  // early.
  bytes.resize(bytes.size() - 100);
  character::testing::write_file_bytes(pack, bytes);
  render::RendererCore renderer = face_world::make_renderer(gpu());
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), named("stage dancers"), world(), 0.0f));
  ASSERT_TRUE(renderer.set_scene(gpu(), named("stage dancers"), world(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), fmt::format("\tdancers: {}: gkdl truncated\n", pack.string()));
  EXPECT_FALSE(renderer.dancers());
}

}  // namespace
}  // namespace render_test
