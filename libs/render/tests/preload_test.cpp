// Background preloading on lavapipe: which jobs a scene produces, one loader
// thread per key, the model first and its pieces once its placement is
// known, results kept only for the scene asked about last, and set_scene
// taking the results instead of loading again.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/model_key.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/eventually.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
using namespace face_world;

// The two .glb files hold one letter and no GLB data; visor.gltf is a real document with an
// embedded picture, which gives the gear piece a base colour image to prepare. The renderer is
// local to each test body, so it is gone before the directory is removed.
class PreloadTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    piece_files::write(dir.path() / "head.glb", "x");
    piece_files::write(dir.path() / "other.glb", "x");
    piece_files::write(dir.path() / "visor.gltf", piece_files::gltf({{"v"}}, piece_files::grey_png(4, 4)));
    piece_files::write(dir.path() / "gear.json", R"([{"name": "visor", "file": "visor.gltf"}])");
  }
  std::string key_of(const std::string& name) const { return render::path_form((dir.path() / name).string()); }
  // Uses an element without gear, yet matches the key of the same head with gear, because pieces
  // have keys of their own.
  std::string head_key() const { return render::path_form(render::model_key(dir.path(), head("head.glb"))); }
  // Calls scene_ready until it answers true.
  bool ready_soon(render::RendererCore& renderer, const sc::Scene& scene) {
    // Polling does more than wait: pieces can only start in a scene_ready call made after their
    // model has loaded, so one call is not enough to get everything going.
    return test_support::eventually([&] { return renderer.scene_ready(scene, dir.path()); });
  }

  test_support::TempDir dir;
};

TEST_F(PreloadTest, FreshModelsAndBuiltinMeshesNeedNoThread) {
  render::RendererCore renderer = make_renderer(gpu());
  piece_files::write(dir.path() / "loop.clip", "x");
  sc::ClipLayer clip;
  clip.src = "loop.clip";
  const sc::Scene builtin = frame_scenes::scene_of({frame_scenes::field(3), clip});
  // The very first call must answer true, so this asks once instead of polling.
  EXPECT_TRUE(renderer.scene_ready(builtin, dir.path()));
  EXPECT_TRUE(renderer.preload().in_flight.empty());

  sc::Model model;
  model.src = "other.glb";
  const sc::Scene loaded = frame_scenes::scene_of({model});
  // Setting the scene without preloading loads the model directly; the later scene_ready finds it
  // there and starts no thread.
  ASSERT_TRUE(renderer.set_scene(gpu(), loaded, dir.path(), 0.0f));
  EXPECT_TRUE(renderer.scene_ready(loaded, dir.path()));
  EXPECT_TRUE(renderer.preload().in_flight.empty());
  EXPECT_TRUE(renderer.preload().ready.empty());
}

TEST_F(PreloadTest, AHeadLoadsBeforeItsGearAndTheSceneSetTakesBoth) {
  render::RendererCore renderer = make_renderer(gpu());
  // Two equal elements share one key, so they must lead to one load and not two.
  const sc::Scene scene = frame_scenes::scene_of({with_gear(head("head.glb"), "gear.json"), with_gear(head("head.glb"), "gear.json")});
  EXPECT_FALSE(renderer.scene_ready(scene, dir.path()));
  EXPECT_EQ(renderer.preload().in_flight, std::set<std::string>{head_key()})
      << "one thread for two elements of one key, and no piece before the head's placement";

  // The piece's key contains its placement on the head, which is why it can't be requested before
  // the head has loaded.
  const std::string piece = (dir.path() / "visor.gltf").string() + "#gear[0.0, 1.0, 0.0, 0.5]";
  // Either set will do: the loader may finish between two polls, and then the piece is never seen
  // in flight.
  ASSERT_TRUE(test_support::eventually([&] {
    renderer.scene_ready(scene, dir.path());
    return renderer.preload().in_flight.contains(render::path_form(piece)) ||
           renderer.preload().ready.contains(render::path_form(piece));
  }));
  EXPECT_TRUE(renderer.preload().ready.contains(head_key()));
  ASSERT_TRUE(ready_soon(renderer, scene));
  const auto& preloaded = renderer.preload().ready.at(render::path_form(piece));
  ASSERT_TRUE(preloaded.result) << preloaded.result.error();
  EXPECT_EQ(preloaded.result->prebuilt_chains.size(), 1u) << "the base colour's chain is built on the loader";

  // The scene set takes both results and reads no file itself.
  std::atomic<int> reads = 0;
  // Swapped in only once everything is ready, so each read counted from here on comes from the
  // scene set. The counter is atomic because loading can happen on another thread.
  renderer.services().models.load_meshes = [&](const fs::path& path) {
    ++reads;
    return read_quad(path);
  };
  // Capturing starts just before the call, so the empty log speaks for set_scene alone.
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  EXPECT_EQ(reads, 0);
  // Taken results leave the ready map and live on in the model cache, which is why scene_ready
  // still answers true below with nothing left in that map.
  EXPECT_TRUE(renderer.preload().ready.empty());
  EXPECT_TRUE(renderer.model_cache().contains(render::path_form(piece)));
  EXPECT_TRUE(renderer.scene_ready(scene, dir.path()));
}

// A failed load counts as ready too; otherwise a caller waiting for scene_ready would never reach
// set_scene and its error.
TEST_F(PreloadTest, AMissingFileIsReadyWithItsMessage) {
  render::RendererCore renderer = make_renderer(gpu());
  sc::Model model;
  model.src = "gone.glb";
  const sc::Scene scene = frame_scenes::scene_of({model});
  ASSERT_TRUE(ready_soon(renderer, scene));
  const std::string message = (dir.path() / "gone.glb").string() + ": not found";
  // This refers into the ready map, from which set_scene takes entries, so it is read only before
  // that call.
  const auto& result = renderer.preload().ready.at(key_of("gone.glb")).result;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), message);
  auto set = renderer.set_scene(gpu(), scene, dir.path(), 0.0f);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), message) << "the scene set takes the loader's message";
}

TEST_F(PreloadTest, AskingForAnotherSceneDropsTheFirstOnesResults) {
  render::RendererCore renderer = make_renderer(gpu());
  sc::Model a, b;
  a.src = "head.glb";
  b.src = "other.glb";
  // Starts the load of head.glb, which may still be running when the next scene is asked about.
  EXPECT_FALSE(renderer.scene_ready(frame_scenes::scene_of({a}), dir.path()));
  const sc::Scene scene_b = frame_scenes::scene_of({b});
  ASSERT_TRUE(ready_soon(renderer, scene_b));
  // scene_b can be ready while the thread for head.glb is still running. Waiting until nothing is
  // in flight makes sure that late result has arrived, so the checks below show it was dropped and
  // not merely delayed.
  ASSERT_TRUE(test_support::eventually([&] {
    renderer.scene_ready(scene_b, dir.path());
    return renderer.preload().in_flight.empty();
  }));
  EXPECT_EQ(renderer.preload().ready.size(), 1u);
  EXPECT_TRUE(renderer.preload().ready.contains(key_of("other.glb")));
}

}  // namespace
}  // namespace render_test
