// The scene visuals set-up on lavapipe: the face-scene effects with their
// cached atlases and all-or-nothing commits, the scene's atlas cap, files
// confined to the scene folder, element textures, the environment with its
// size cap and cache, and the command-file watches kept across scenes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bggrid.hpp"
#include "core/inner.hpp"
#include "core/model.hpp"
#include "core/tunnel.hpp"
#include "core/vfx.hpp"
#include "core/world_director.hpp"
#include "render/detail/cine/lighting/scene_environment.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/scene_visuals.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/vfx/state.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"
#include "small_values.hpp"
#include "test_support/png_file.hpp"
#include "test_support/sparse_file.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
namespace vis = render::cine;
namespace vfx = render::cine::vfx;

using render_test::write_bytes;

// Every byte, alpha included, is 200. The count is widened to std::size_t before multiplying, so a
// large image does not overflow 32 bits.
void write_png(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rows(std::size_t{width} * height * 4, 200);
  write_bytes(path, test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rows)}));
}

// Frames are named f0.png, f1.png and so on. A test that adds a frame later has to go on from the
// next free number.
void write_folder(const fs::path& folder, int frames) {
  fs::create_directories(folder);
  for (int i = 0; i < frames; ++i) write_png(folder / ("f" + std::to_string(i) + ".png"), 4, 4);
}

core::vfx::Vfx flipbook(std::string name, std::string src, std::uint32_t cue = 0) {
  core::vfx::Vfx v;
  v.name = std::move(name);
  v.src = std::move(src);
  v.cue = cue;
  return v;
}

// The fixed seed of 7 is relied on by the orbit seed and grid state checks.
sc::Scene scene_of(std::vector<sc::Element> elements) {
  sc::Scene scene;
  scene.seed = 7;
  scene.elements = std::move(elements);
  return scene;
}

// The scene's folder inside the test's own temporary folder, so that files
// beside it lie outside the scene.
struct SceneFolder {
  SceneFolder() { fs::create_directories(folder); }
  const fs::path& path() const { return folder; }
  test_support::TempDir root;
  // This must stay declared after root, from which it is initialised. The constructor body runs
  // once both exist and then creates the folder.
  fs::path folder = root.path() / "scene";
};

// The members play the part of one renderer slot that lives through several scene sets. Repeated
// calls to effects() or visuals() within a test therefore work on the state the call before left,
// which is what the reuse and rollback tests examine.
class SceneVisualsTest : public RenderGpuTest {
 protected:
  std::expected<void, std::string> effects(const sc::Scene& scene, std::uint32_t limit = 8192) {
    return vfx::build_scene_effects(state_, device_, queue_, scene, dir_.path(), limit);
  }
  std::expected<void, std::string> visuals(const sc::Scene& scene) {
    // Made on the first call and then kept, so later calls find the same state and watches. Tests
    // that use only effects() never create it.
    if (!cine_) cine_ = std::move(*vis::CineResources::create(device_));
    return vis::build_scene_visuals(*cine_, elements_, device_, queue_, scene, dir_.path(), {}, 1.0f, 8192, surfaces_, {});
  }
  // Valid only once a build has made the state, and only for an item that has a book.
  const gpu::Texture& atlas(std::size_t item) const { return state_->books[state_->items[item].book].atlas.texture; }

  SceneFolder dir_;
  std::optional<vfx::VfxState> state_;
  std::optional<vis::CineResources> cine_;
  std::optional<vis::prep::CineScene> elements_;
  render::cine::elements::SurfaceCaches surfaces_;
};

TEST_F(SceneVisualsTest, UntouchedAtlasesAreReusedAndATouchedFolderRebuildsItsBookOnly) {
  write_folder(dir_.path() / "a", 2);
  write_folder(dir_.path() / "b", 3);
  const sc::Scene scene = scene_of({flipbook("a", "a"), flipbook("b", "b")});
  ASSERT_TRUE(effects(scene));
  ASSERT_EQ(state_->books.size(), 2u);
  EXPECT_EQ(state_->books[1].frame_count, 3u);
  EXPECT_EQ(state_->books[1].emission.size(), 3u);
  // These are copies of the texture handles. Comparing them later tells whether the same texture
  // is in use, which equal pixels would not.
  const gpu::Texture a = atlas(0);
  const gpu::Texture b = atlas(1);

  ASSERT_TRUE(effects(scene));
  EXPECT_EQ(atlas(0), a);
  EXPECT_EQ(atlas(1), b);

  write_png(dir_.path() / "b" / "f3.png", 4, 4);  // a new entry stamps the folder anew
  ASSERT_TRUE(effects(scene));
  // Freshness is judged per book: the new frame in b must leave the atlas of a untouched.
  EXPECT_EQ(atlas(0), a);
  EXPECT_FALSE(atlas(1) == b);
  EXPECT_EQ(state_->books[1].frame_count, 4u);
}

TEST_F(SceneVisualsTest, ItemsOrbitsAndCues) {
  write_folder(dir_.path() / "a", 1);
  core::vfx::Vfx fire = flipbook("fire", "a");
  fire.kind = core::vfx::VfxKind::Fire;
  core::vfx::Vfx plasma = flipbook("plasma", "a");
  plasma.kind = core::vfx::VfxKind::Plasma;
  const auto scene = [&](std::uint32_t cue) {
    // The elements are x at 0, fire at 1, the orbit at 2 and plasma at 3. The orbit goes to a list
    // of its own, so items has three entries and items[2] points back to element 3.
    return scene_of({flipbook("x", "a", cue), fire, core::vfx::Orbit{}, plasma});
  };
  ASSERT_TRUE(effects(scene(1)));
  ASSERT_EQ(state_->items.size(), 3u);
  EXPECT_TRUE(state_->items[0].has_book);
  EXPECT_FALSE(state_->items[1].has_book);  // fire samples no atlas
  EXPECT_TRUE(state_->items[2].has_book);
  EXPECT_EQ(state_->items[2].element, 3u);
  ASSERT_EQ(state_->orbit_runs.size(), 1u);
  EXPECT_EQ(state_->orbit_runs[0].element, 2u);
  EXPECT_EQ(state_->orbit_runs[0].seed, vfx::orbit_seed(core::vfx::Orbit{}, 7, 2));
  // x starts with cue 1, but a name seen for the first time has no earlier cue to differ from, so
  // it is not reported.
  EXPECT_TRUE(state_->recued.empty());

  state_->items[0].run.fired = 1;  // as the frame driver leaves it
  ASSERT_TRUE(effects(scene(2)));
  EXPECT_EQ(state_->recued, std::vector<std::string>{"x"});
  EXPECT_EQ(state_->items[0].run.fired, 1u);  // carried over by name
  ASSERT_TRUE(effects(scene(2)));
  // The cue is still 2, so no second \"x\" is added. The entry from the build before remains, so a
  // rebuild does not clear the list.
  EXPECT_EQ(state_->recued, std::vector<std::string>{"x"});
}

TEST_F(SceneVisualsTest, NoStateWithoutEffectsAndEmptyListsOnceItExists) {
  // A director is an element but no flipbook or orbit, so the state is not created for it.
  ASSERT_TRUE(effects(scene_of({sc::Element{core::world_director::WorldDirector{}}})));
  EXPECT_FALSE(state_);
  ASSERT_TRUE(effects(scene_of({core::vfx::Orbit{}})));
  ASSERT_TRUE(state_);
  // Once made, the state is emptied and not dropped when a scene has no effects.
  ASSERT_TRUE(effects(scene_of({})));
  EXPECT_TRUE(state_->orbit_runs.empty());
}

TEST_F(SceneVisualsTest, AFailedBuildKeepsThePreviousItemsBooksAndCues) {
  write_folder(dir_.path() / "a", 2);
  const sc::Scene good = scene_of({flipbook("x", "a", 1)});
  ASSERT_TRUE(effects(good));
  const gpu::Texture a = atlas(0);

  // x asks for a new cue and would succeed on its own; y fails after it. Nothing of x may be
  // stored, so the cue map must still say 1.
  const sc::Scene broken = scene_of({flipbook("x", "a", 2), flipbook("y", "missing")});
  auto failed = effects(broken);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), fmt::format("vfx {}: No such file or directory", (dir_.path() / "missing").string()));
  ASSERT_EQ(state_->items.size(), 1u);
  EXPECT_EQ(state_->books.size(), 1u);
  EXPECT_EQ(state_->cue_by_name.at("x"), 1u);
  EXPECT_TRUE(state_->recued.empty());

  // Going back to cue 1 reports nothing. Had the failed build stored cue 2, this build would have
  // seen a change and listed x.
  ASSERT_TRUE(effects(good));
  EXPECT_EQ(atlas(0), a);
  EXPECT_TRUE(state_->recued.empty());
}

TEST_F(SceneVisualsTest, TheScenesAtlasesShareOneCap) {
  // 4096 x 2560 with mips: 53 MiB each, so the fourth passes 192 MiB.
  std::vector<sc::Element> elements;
  write_png(dir_.path() / "atlas.png", 4096, 2560);
  for (int i = 0; i < 4; ++i) {
    // One image is 4096 * 2560 * 4 bytes = 40 MiB, and mips add a third. Three take 160 MiB and
    // fit, four take 213 MiB. The copies have separate paths so that one cached atlas cannot serve
    // all four.
    fs::copy_file(dir_.path() / "atlas.png", dir_.path() / ("atlas" + std::to_string(i) + ".png"));
    elements.emplace_back(flipbook("e" + std::to_string(i), "atlas" + std::to_string(i) + ".png"));
  }
  auto built = effects(scene_of(std::move(elements)));
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "elements[3]: vfx atlases together need 213 MiB, over the scene cap of 192 MiB");
}

TEST_F(SceneVisualsTest, FilesLeadingOutOfTheSceneFolderAreRefusedWithTheirReason) {
  const fs::path outside = dir_.root.path() / "outside";
  fs::create_directories(outside);
  write_png(outside / "x.png", 4, 4);
  // The link's name has no \"..\" and lies inside the folder, so only following it shows where it
  // leads.
  fs::create_symlink(outside / "x.png", dir_.path() / "link.png");
  fs::create_directories(dir_.path() / "sub");
  write_png(dir_.path() / "x.png", 4, 4);
  // A ".." step is refused even where it would come back inside.
  const std::pair<std::string, std::string> cases[] = {{"../outside/x.png", "a \"..\" step"},
                                                       {"sub/../x.png", "a \"..\" step"},
                                                       {"link.png", "leads outside its folder"}};
  for (const auto& [src, reason] : cases) {
    auto built = effects(scene_of({flipbook("x", src)}));
    ASSERT_FALSE(built) << src;
    EXPECT_EQ(built.error(), fmt::format("vfx {}: {}", (dir_.path() / src).string(), reason));
  }
  // The same image is accepted under its plain name, so \"sub/../x.png\" was refused for its form
  // and not for the file.
  EXPECT_TRUE(effects(scene_of({flipbook("x", "x.png")})));
}

TEST_F(SceneVisualsTest, ElementTexturesAreCachedAndCheckedOnTheirHeader) {
  std::unordered_map<std::string, vis::CachedTexture> cache;
  write_png(dir_.path() / "small.png", 8, 8);
  // The header claims 300x10, and one side over the limit of 256 is enough. The size has to be
  // refused from the header, before any pixels are decoded.
  write_bytes(dir_.path() / "big.png", test_support::png_claiming(300, 10));
  ASSERT_TRUE(vis::cache_texture(cache, device_, queue_, dir_.path() / "small.png", 256));
  const gpu::Texture first = cache.at((dir_.path() / "small.png").string()).texture.texture;
  ASSERT_TRUE(vis::cache_texture(cache, device_, queue_, dir_.path() / "small.png", 256));
  // The same texture handle shows that the second call was served from the cache.
  EXPECT_EQ(cache.at((dir_.path() / "small.png").string()).texture.texture, first);
  const std::string big = (dir_.path() / "big.png").string();
  EXPECT_EQ(vis::cache_texture(cache, device_, queue_, big, 256).error(),
            big + ": image 300x10 is larger than the GPU texture limit 256");
  EXPECT_EQ(vis::cache_texture(cache, device_, queue_, dir_.path() / "none.png", 256).error(),
            (dir_.path() / "none.png").string() + ": No such file or directory");
}

TEST_F(SceneVisualsTest, TheEnvironmentFileIsCappedAndKeptWhileUnchanged) {
  auto resources = vis::CineResources::create(device_);
  ASSERT_TRUE(resources) << resources.error();
  std::optional<render::cine::lighting::EnvTexture> cache;
  // A null pointer stands for a scene without an environment. The boolean in the result tells
  // whether the cached texture was changed by the call.
  const auto set = [&](const core::visuals::Environment* environment) {
    return render::cine::lighting::set_scene_environment(cache, device_, queue_, resources->environment, environment, dir_.path());
  };
  const core::visuals::Environment at_cap{.hdri = "cap.hdr"};
  // The file is sparse, so its half gigabyte takes hardly any disk space. At exactly the cap it
  // passes the size check and fails only in the hdr decoder; one byte more is refused for its
  // size, as the different error text shows.
  test_support::write_sparse(dir_.path() / "cap.hdr", "", render::cine::lighting::kEnvironmentFileCap);
  auto read = set(&at_cap);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().starts_with((dir_.path() / "cap.hdr").string() + ": hdr: ")) << read.error();
  test_support::write_sparse(dir_.path() / "cap.hdr", "", render::cine::lighting::kEnvironmentFileCap + 1);
  EXPECT_EQ(set(&at_cap).error(), (dir_.path() / "cap.hdr").string() + ": larger than 536870912 bytes");

  const fs::path hdr = dir_.path() / "sky.hdr";
  fs::copy_file(test_support::test_data() / "environment" / "linear-light-64x32.hdr", hdr);
  const core::visuals::Environment sky{.hdri = "sky.hdr", .intensity = 2.0f, .rotation_deg = 90.0f};
  auto built = set(&sky);
  ASSERT_TRUE(built) << built.error();
  EXPECT_TRUE(*built);
  ASSERT_TRUE(cache);
  const gpu::TextureView view = cache->view;
  const vis::EnvU env = render::cine::lighting::environment_uniform(&*cache, &sky);
  EXPECT_EQ(env.sh[0][0], cache->sh[0][0]);
  EXPECT_EQ(env.sh[0][3], 0.0f);
  EXPECT_EQ(env.p[0], 2.0f);
  // p[1] and p[2] are the cosine and sine of the rotation, 0 and 1 at 90 degrees. The margin is
  // there because the cosine does not come out as exactly 0 in floating point.
  EXPECT_NEAR(env.p[1], 0.0f, 1e-6f);
  EXPECT_NEAR(env.p[2], 1.0f, 1e-6f);
  EXPECT_EQ(env.p[3], 6.0f);

  // Broken bytes under the same time: the file is not read again.
  struct stat before{};
  // The times are taken before the file is overwritten and put back afterwards. Reading \"broken\"
  // would be an error, so success with an unchanged view proves that the cache answered.
  ASSERT_EQ(::stat(hdr.c_str(), &before), 0);
  std::ofstream(hdr, std::ios::trunc) << "broken";
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, hdr.c_str(), times, 0), 0);
  built = set(&sky);
  ASSERT_TRUE(built) << built.error();
  EXPECT_FALSE(*built);
  EXPECT_EQ(cache->view, view);

  // Removing the environment counts as a change and empties the cache.
  built = set(nullptr);
  ASSERT_TRUE(built);
  EXPECT_TRUE(*built);
  EXPECT_FALSE(cache);
  // Without a texture the uniform is all zero, even though the settings passed here ask for an
  // intensity of 2.
  const vis::EnvU zero = render::cine::lighting::environment_uniform(nullptr, &sky);
  const vis::EnvU cleared{};
  EXPECT_EQ(std::memcmp(&zero, &cleared, sizeof zero), 0);
}

TEST_F(SceneVisualsTest, TwoScenesOfOneFolderKeepTheCommandWatches) {
  write_folder(dir_.path() / "a", 1);
  const sc::Scene first = scene_of({flipbook("x", "a")});
  ASSERT_TRUE(visuals(first));
  ASSERT_TRUE(elements_);
  // The reference stays usable across the second build because cine_ and its state are kept.
  auto& files = cine_->state->drive.files;
  ASSERT_TRUE(files.director);
  ASSERT_TRUE(files.triggers);
  EXPECT_FALSE(files.burst);  // no inner light yet
  // The watch is set up although neither the command folder nor the file exists yet, so a file
  // created later counts as a change.
  EXPECT_EQ(files.triggers->path, dir_.path() / ".engine-cmd" / "vfx.trigger");

  // Written between the two scenes: only a watch kept from the first one
  // still sees the change.
  fs::create_directories(dir_.path() / ".engine-cmd");
  for (const char* name : {"director.cmd", "vfx.trigger"}) std::ofstream(dir_.path() / ".engine-cmd" / name) << "x";
  // The second scene has other effects, so this is a real rebuild and not a repeat. A watch made
  // anew here would take the files as already known and report no change.
  ASSERT_TRUE(visuals(scene_of({flipbook("y", "a"), core::vfx::Orbit{}})));
  const auto later = render::hotreload::Watch::Clock::now();
  EXPECT_EQ(vis::drive::changed_text(files.director, later), "x");
  EXPECT_EQ(vis::drive::changed_text(files.triggers, later), "x");
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

// Writes a JSON array of [x,y,z] arrays; the comma goes before every point except the first.
void write_points(const fs::path& path, const std::vector<std::array<float, 3>>& points) {
  std::ofstream out(path);
  out << "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out << (i ? "," : "") << "[" << points[i][0] << "," << points[i][1] << "," << points[i][2] << "]";
  }
  out << "]";
}

core::world_director::WorldDirector director(std::string points, std::uint32_t sparks, bool enabled = true,
                                             bool travel = true) {
  core::world_director::WorldDirector d;
  d.enabled = enabled;
  d.travel = travel;
  d.travel_sparks = sparks;
  d.travel_points = std::move(points);
  return d;
}

TEST(TravelPoints, TheFirstEnabledTravellingDirectorsPointsFramedByXAndY) {
  test_support::TempDir dir;
  std::vector<std::array<float, 3>> ten;
  // x runs from 0 to 9 and y from 0 to 18, with z fixed at 5. The centre and scale below follow
  // from these ranges.
  for (int i = 0; i < 10; ++i) ten.push_back({static_cast<float>(i), static_cast<float>(2 * i), 5.0f});
  write_points(dir.path() / "ten.json", ten);
  // Every point has the same y, so the height is 0 and the scale has to come from the width. The
  // depth range of 9 is there to show that it is ignored.
  write_points(dir.path() / "flat.json", {{-1, 3, 0}, {1, 3, 9}, {0, 3, 4}});

  struct Case {
    const char* what;
    std::vector<sc::Element> elements;
    std::size_t sparks;  // 0: no travel points
  };
  const std::vector<Case> cases{
      {"first enabled", {director("flat.json", 4, false), director("ten.json", 4), director("flat.json", 4)}, 4},
      {"no sparks", {director("ten.json", 0)}, 0},
      {"no travel", {director("ten.json", 4, true, false)}, 0},
      {"no director", {}, 0},
  };
  for (const Case& c : cases) {
    auto travel = vis::travel_points(scene_of(c.elements), dir.path());
    ASSERT_TRUE(travel) << c.what << ": " << travel.error();
    // The outer result reports an error, the inner one whether there is anything to travel. A
    // scene without travel points is a success with an empty value.
    EXPECT_EQ(travel->has_value(), c.sparks > 0) << c.what;
    if (*travel) {
      EXPECT_EQ((*travel)->sparks.size(), c.sparks) << c.what;
    }
  }

  auto ten_sparks = vis::travel_points(scene_of({director("ten.json", 4)}), dir.path());
  ASSERT_TRUE(ten_sparks && *ten_sparks);
  EXPECT_EQ((*ten_sparks)->sparks, render::cine::elements::travel_spark_list(ten, 2.5, 0, 4));  // step 10 / 4
  // The centre is the middle of each range: (0 + 9) / 2 = 4.5, (0 + 18) / 2 = 9, and 5.
  EXPECT_EQ((*ten_sparks)->centre, (std::array<float, 3>{4.5f, 9.0f, 5.0f}));
  EXPECT_FLOAT_EQ((*ten_sparks)->scale, 1.0f / 18.0f);  // the height beats half the width

  auto flat = vis::travel_points(scene_of({director("flat.json", 8)}), dir.path());
  ASSERT_TRUE(flat && *flat);
  // The width is 2, from -1 to 1, so half of it gives 1 / 1.
  EXPECT_FLOAT_EQ((*flat)->scale, 1.0f);  // half the width, the depth unused
  // Eight sparks are asked for, but the number is limited by the three points in the file.
  EXPECT_EQ((*flat)->sparks.size(), 3u);

  // No such file lies in the parent folder either, yet the reason given is the \"..\" step, so the
  // path is checked before the file is opened.
  auto missing = vis::travel_points(scene_of({director("../ten.json", 4)}), dir.path());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir.path() / "../ten.json").string() + ": a \"..\" step");
}

TEST(GridState, TheFirstGridsSettingsAndTheScenesSeed) {
  core::bggrid::BgGrid first;
  first.width = 0.25f;
  core::bggrid::BgGrid second;
  second.width = 0.75f;
  // The orbit in front is passed over: the first grid counts, wherever it stands among the
  // elements.
  const auto with = vis::grid_state_of(scene_of({core::vfx::Orbit{}, first, second}));
  ASSERT_TRUE(with.grid);
  EXPECT_EQ(with.grid->width, 0.25f);
  EXPECT_EQ(with.seed, 7u);
  EXPECT_FALSE(vis::grid_state_of(scene_of({})).grid);
}

TEST(GridState, TheFaceLevelIsTheFirstModelsFaceGridLevel) {
  // An empty argument leaves the face look unset, which is a different case from a face look with
  // some grid level.
  const auto model = [](std::optional<float> grid_visible) {
    sc::Model m;
    m.src = "face.glb";
    if (grid_visible) {
      m.face = sc::FaceLook{};
      m.face->grid_visible = *grid_visible;
    }
    return m;
  };
  struct Case {
    const char* what;
    std::vector<sc::Element> elements;
    float level;
  };
  const std::vector<Case> cases{
      {"no model", {core::bggrid::BgGrid{}}, 1.0f},
      {"the first model's", {core::bggrid::BgGrid{}, model(0.25f), model(0.75f)}, 0.25f},
      {"a first model without a face look", {model(std::nullopt), model(0.75f)}, 1.0f},
      {"kept as given, the frame clamps it", {model(1.5f)}, 1.5f},
  };
  for (const Case& c : cases) EXPECT_EQ(vis::grid_state_of(scene_of(c.elements)).face_level, c.level) << c.what;
}

// Through the renderer's own scene switch: a scene with a flipbook folder,
// an atlas with a motion atlas, an orbit, a travelling director, a tunnel and
// an HDR environment, then another scene, then the first again.
TEST_F(SceneVisualsTest, TheRenderersSwitchBuildsTheScenesAndReusesTheUnchangedOnTheWayBack) {
  write_folder(dir_.path() / "frames", 3);
  write_png(dir_.path() / "atlas.png", 8, 8);
  write_png(dir_.path() / "motion.png", 8, 8);
  write_points(dir_.path() / "points.json", {{0, 0, 0}, {1, 2, 0}, {2, 1, 1}});
  fs::copy_file(test_support::test_data() / "environment" / "linear-light-64x32.hdr",
                dir_.path() / "sky.hdr");
  core::vfx::Vfx moving = flipbook("moving", "atlas.png");
  moving.motion = "motion.png";
  moving.cols = 2;
  moving.rows = 2;
  sc::Scene first = scene_of({flipbook("frames", "frames"), moving, core::vfx::Orbit{}, director("points.json", 3),
                              core::tunnel::FractalTunnel{}});
  first.sky = core::visuals::Sky{};
  first.sky->environment = core::visuals::Environment{.hdri = "sky.hdr"};
  const sc::Scene second = scene_of({core::vfx::Orbit{}});
  ASSERT_TRUE(first.cinematic() && second.cinematic());

  // No services are replaced, so the files written above are read and decoded by the renderer's
  // own loaders.
  auto renderer = render::RendererCore::create(gpu(), 64, 64, {.cine_share = cine_share()});
  ASSERT_TRUE(renderer) << renderer.error();
  // Looks up the slot shown at the time of the call, so it has to be called again after each
  // switch. A reference kept from before goes on naming the earlier slot.
  const auto visuals_shown = [&]() -> const vis::SceneVisuals& {
    return renderer->slot(renderer->shown()).cine->state->visuals;
  };
  // Crossfades, so the two scenes take turns in the two slots.
  ASSERT_TRUE(renderer->set_scene(gpu(), first, dir_.path(), 1.0f));
  const std::uint32_t first_slot = renderer->shown();
  {
    const vis::SceneVisuals& built = visuals_shown();
    ASSERT_TRUE(built.vfx);
    ASSERT_EQ(built.vfx->books.size(), 2u);
    EXPECT_TRUE(built.vfx->books[1].motion);
    EXPECT_EQ(built.vfx->orbit_runs.size(), 1u);
    ASSERT_TRUE(built.travel);
    EXPECT_EQ(built.travel->sparks.size(), 3u);
    EXPECT_TRUE(built.travel_sparks);
    EXPECT_TRUE(built.environment);
    // The fractal tunnel is listed among the slot's worlds, so it is counted there and not in the
    // visuals.
    EXPECT_EQ(renderer->slot(first_slot).cine->state->worlds.list.size(), 1u);
  }
  // Handles are copied out, because the comparison takes place after two more switches.
  const gpu::Texture frames = visuals_shown().vfx->books[0].atlas.texture;
  const gpu::TextureView environment = visuals_shown().environment->view;

  ASSERT_TRUE(renderer->set_scene(gpu(), second, dir_.path(), 1.0f));
  EXPECT_FALSE(visuals_shown().environment);
  EXPECT_FALSE(visuals_shown().travel);

  ASSERT_TRUE(renderer->set_scene(gpu(), first, dir_.path(), 1.0f));
  // Two crossfades lead back to the slot the first scene was built in. Its atlas and environment
  // were left there, and since the files are unchanged both are used again.
  ASSERT_EQ(renderer->shown(), first_slot);
  EXPECT_EQ(visuals_shown().vfx->books[0].atlas.texture, frames);
  EXPECT_EQ(visuals_shown().environment->view, environment);

  // A broken or oversized effect leaves the slot switched with the previous
  // effects in place: items, books and the cue map (the failing scene cues
  // its first flipbook anew before it fails). The oversized atlas holds only
  // its header, so a decode would fail with the decoder's text instead.
  write_bytes(dir_.path() / "huge.png", test_support::png_claiming(20000, 20000));
  const struct {
    const char* src;
    std::string error;
  } failures[] = {
      {"missing", fmt::format("vfx {}: No such file or directory", (dir_.path() / "missing").string())},
      {"huge.png", fmt::format("vfx {}: atlas 20000x20000 needs 1525 MiB, over the per-element cap of 64 MiB; "
                               "export fewer or smaller frames",
                               (dir_.path() / "huge.png").string())},
  };
  for (const auto& failure : failures) {
    sc::Scene broken = first;
    // The changed cue tests the rollback: were it stored before the broken element at the end
    // fails, the map would hold 5 instead of 0.
    std::get<core::vfx::Vfx>(broken.elements[0]).cue = 5;
    broken.elements.push_back(flipbook("broken", failure.src));
    // The first scene, then the second in the other slot, then the broken
    // one back in the first scene's slot.
    ASSERT_TRUE(renderer->set_scene(gpu(), first, dir_.path(), 1.0f));
    // Read anew in each pass, because the switches of the pass before may have left the turns in
    // the other slot.
    const std::uint32_t slot = renderer->shown();
    const gpu::Texture book = visuals_shown().vfx->books[0].atlas.texture;
    // A copy and not a reference, since the list itself could change during the build that fails.
    const auto recued_before = visuals_shown().vfx->recued;
    ASSERT_TRUE(renderer->set_scene(gpu(), second, dir_.path(), 1.0f));
    auto failed = renderer->set_scene(gpu(), broken, dir_.path(), 1.0f);
    ASSERT_FALSE(failed) << failure.src;
    EXPECT_EQ(failed.error(), failure.error);
    ASSERT_EQ(renderer->shown(), slot) << failure.src;
    const vfx::VfxState& kept = *visuals_shown().vfx;
    ASSERT_EQ(kept.books.size(), 2u) << failure.src;
    EXPECT_EQ(kept.books[0].atlas.texture, book) << failure.src;
    // The two are \"frames\" and \"moving\"; the orbit has its own list and the broken flipbook
    // must not appear.
    EXPECT_EQ(kept.items.size(), 2u) << failure.src;
    EXPECT_EQ(kept.cue_by_name.at("frames"), 0u) << failure.src;
    EXPECT_EQ(kept.recued, recued_before) << failure.src;
  }
}

TEST_F(SceneVisualsTest, TheInnerLightIsMadeOnceAndKeptWithItsSettingsCleared) {
  sc::Model lit;
  lit.src = "face.glb";
  lit.face = core::scene::FaceLook{};
  lit.face->inner_rays = core::inner::InnerRays{};
  lit.face->inner_rays->burst = 2.0f;
  ASSERT_TRUE(visuals(scene_of({core::vfx::Orbit{}})));
  EXPECT_FALSE(cine_->state->visuals.inner);
  EXPECT_FALSE(cine_->state->drive.files.burst);

  // face.glb does not exist in the folder, and the build still succeeds: the visuals need the
  // model's settings, not its file.
  auto built = visuals(scene_of({lit}));
  ASSERT_TRUE(built) << built.error();
  // A reference to the member itself, so the checks after the second build see its new content.
  const auto& inner = cine_->state->visuals.inner;
  ASSERT_TRUE(inner);
  ASSERT_TRUE(inner->settings);
  // The level and the ramp's target start at 1, not at the burst of 2 set on the model.
  EXPECT_EQ(inner->burst_level, 1.0f);
  EXPECT_EQ(inner->ramp.target, 1.0f);
  ASSERT_TRUE(cine_->state->drive.files.burst);
  EXPECT_EQ(cine_->state->drive.files.burst->path, dir_.path() / ".engine-cmd" / "inner.burst");

  sc::Model plain = lit;
  plain.face->inner_rays.reset();
  built = visuals(scene_of({plain}));
  ASSERT_TRUE(built) << built.error();
  ASSERT_TRUE(inner);
  // Only the settings go when a scene has no inner rays. The light and its burst watch remain, so
  // their presence does not mean that the current scene uses them.
  EXPECT_FALSE(inner->settings);
  EXPECT_TRUE(cine_->state->drive.files.burst);
}

}  // namespace
}  // namespace render_test
