// The show director's record on the stage's renderer: a command written
// while a world is prewarmed is read by the first frame of the scene that
// goes live, and the record stays through the next scene switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "face_world.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::show_director_stage {
namespace {

using namespace face_world;
using core::fx_channels::Channel;

class ShowDirectorStage : public RenderGpuTest {
 protected:
  test_support::TempDir dir;

  void write(const char* text) {
    std::filesystem::create_directories(dir.path() / ".engine-cmd");
    std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << text;
  }
};

TEST_F(ShowDirectorStage, ACommandWrittenDuringThePrewarmReachesTheLiveSceneAndOutlivesTheNextSwitch) {
  const sc::Scene scene = frame_scenes::lit_floor_stage();
  render::RendererCore renderer = make_renderer(gpu());
  const gpu::Texture target = make_target(24, 16);
  core::features::MusicFrame music;
  music.time_s = 12.0f;
  music.beat = 20.0f;

  ASSERT_TRUE(renderer.prewarm(gpu(), std::vector<sc::Scene>{scene}, dir.path()));
  write("on orbit 0.5\n");
  ASSERT_TRUE(renderer.prewarm(gpu(), std::vector<sc::Scene>{scene}, dir.path()));
  EXPECT_TRUE(renderer.director().forced.channels.empty()) << "the prewarm's frames leave the file for the show";

  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  ASSERT_TRUE(renderer.slot(renderer.shown()).shows_cinematic());
  // The file is looked at every quarter second of the renderer's clock.
  const auto& channels = renderer.director().forced.channels;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do must(renderer.render(gpu(), music, view_of(target)));
  while (!channels.contains(Channel::Orbit) && std::chrono::steady_clock::now() < deadline);
  ASSERT_TRUE(channels.contains(Channel::Orbit));
  EXPECT_EQ(channels.at(Channel::Orbit).start, 20.0f) << "applied at the live frame's beat";

  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  music.beat = 24.0f;
  must(renderer.render(gpu(), music, view_of(target)));
  ASSERT_TRUE(channels.contains(Channel::Orbit));
  EXPECT_EQ(channels.at(Channel::Orbit).level, 0.5f);
}

}  // namespace
}  // namespace render_test::show_director_stage
