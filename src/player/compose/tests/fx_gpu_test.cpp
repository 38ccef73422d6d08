// A room-effect pack through FxGpu on a recording compositor: slots and
// videos at a pack change, the grade and camera move, the halo hidden
// without a body, and everything cleared when the pack goes.
#include "player/compose/fx_gpu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "composer_fakes.hpp"
#include "player/compose/testing/looping_video.hpp"

namespace player::compose::testing {
namespace {

using namespace std::chrono_literals;

// Videos open their files from several threads, so paths is read and written under the mutex.
struct Opened {
  std::vector<std::filesystem::path> paths;
  std::mutex mutex;
};

// Two steps: the outer function ignores the path it is given and returns the opener, which notes
// each file and hands out a looping 4 by 4 picture with all bytes at 200. Both lambdas hold the
// record by shared_ptr, so it outlives any thread still using it.
PackOpener scripted(std::shared_ptr<Opened> opened) {
  return [opened](const std::filesystem::path&) -> fxvideo::Opener {
    return [opened](const std::filesystem::path& path)
               -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
      std::lock_guard lock(opened->mutex);
      opened->paths.push_back(path);
      vcam_core::DecodedFrame picture;
      picture.data.assign(4 * 4 * 4, 200);
      picture.width = picture.height = 4;
      return std::make_unique<LoopingVideo>(std::move(picture));
    };
  };
}

// One layer of each kind the tests look at. The values are chosen for pack time 500: a fade of
// 1000 ms is then at 0.5, and the camera move is between its keys at 0 and 1000.
std::shared_ptr<roomfx::Pack> test_pack() {
  auto pack = std::make_shared<roomfx::Pack>();
  pack->dir = "/packs/storm";
  pack->ms = 60'000;
  roomfx::GradeLayer grade;
  grade.lut = roomfx::Lut{std::vector<std::uint8_t>(4 * 4 * 4 * 4, 9), 4};
  grade.to = 60'000;
  grade.fade = 1000;
  grade.grade.target = roomfx::Target::Camera;
  roomfx::SpriteLayer halo;
  halo.bgra.assign(2 * 2 * 4, 255);
  halo.width = halo.height = 2;
  roomfx::ClipLayer behind;
  behind.src = "rain.mp4";
  roomfx::ClipLayer held;
  held.src = "bolt.mp4";
  held.z = roomfx::ClipZ::Front;
  held.blend = roomfx::Blend::Screen;
  // Tied to the right hand, so without a tracked body there is nowhere to draw this clip.
  held.anchor = roomfx::Anchor{0.5f, 0.5f, roomfx::Hand::Right, 2};
  roomfx::FillLayer fill;
  fill.src = "glow.mp4";
  fill.aura = roomfx::Aura{{1, 0, 0}, 0.05f};
  // The order matters: clip layers take slots as they come, so behind gets slot 0 and held gets
  // slot 1.
  pack->layers = {grade, halo, behind, held, fill};
  pack->cam = {{0, {0, 0, 1}}, {1000, {0.1f, 0.2f, 0.5f}}};
  return pack;
}

class RoomEffects : public ::testing::Test {
 protected:
  template <typename Done>
  bool frames_until(const std::shared_ptr<const roomfx::Pack>& pack, Done done) {
    // Decoding runs on real threads, so this waits on the real clock while the pack time stays at
    // 500. Giving up after 10 s turns a stuck video into a failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      fx.frame(gpu, pack, 500, gpu_compositor::Transform{}, body);
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  void TearDown() override {
    // The videos are let go before their threads are joined; the other way round, join_all would
    // wait on videos that are still in use.
    fx.forget();
    threads->join_all();
  }

  std::shared_ptr<Opened> opened = std::make_shared<Opened>();
  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  // Built from opened and threads, which therefore have to be declared above it.
  FxGpu fx{scripted(opened), threads};
  std::shared_ptr<FakeGpu::Record> rec = std::make_shared<FakeGpu::Record>();
  FakeGpu gpu{rec};
  BodyInputs body{nullptr, nullptr, {gpu_compositor::Transform{}, 1080, 1920, {1, 0, 0, 1}}};
};

TEST_F(RoomEffects, APackTakesItsSlotsAndItsVideosWriteThroughTheirTargets) {
  const auto pack = test_pack();
  // This single frame already loads the pack, so the slots and the video count can be checked
  // without waiting for any decoding.
  const gpu_compositor::Transform place = fx.frame(gpu, pack, 500, gpu_compositor::Transform{}, body);
  EXPECT_EQ(fx.loaded(), pack);
  // rain.mp4, bolt.mp4 and glow.mp4; the grade and the halo need no video.
  EXPECT_EQ(fx.running_videos(), 3u);
  EXPECT_EQ(rec->lut_edge, 4u);
  EXPECT_EQ(rec->sprite_width, 2u);
  ASSERT_TRUE(rec->fill);
  EXPECT_EQ(rec->fill->mode, gpu_compositor::FillMode::FillWithAura);
  // Half way through the first second of the camera move.
  EXPECT_GT(place.rect[2], 0.5f);
  EXPECT_LT(place.rect[2], 1.0f);
  EXPECT_EQ(rec->grade.mode, gpu_compositor::GradeTarget::PerLayer);
  EXPECT_NEAR(rec->grade.amount, 0.5f, 1e-6) << "half way into its 1 s fade";

  // Clip layers take slots 0 and 1 in layer order; the fill video writes into target 2.
  ASSERT_TRUE(frames_until(pack, [&] {
    return *rec->target_writes[0] > 0 && *rec->target_writes[1] > 0 && *rec->target_writes[2] > 0;
  }));
  EXPECT_EQ(rec->fx_frames[0], 1) << "later frames go through the target";
  ASSERT_TRUE(rec->fx[1]);
  EXPECT_TRUE(rec->fx[1]->front);
  EXPECT_TRUE(rec->fx[1]->screen);
  {
    // Each video opens its file on its own thread.
    std::lock_guard lock(opened->mutex);
    // The threads may open their files in any order, so the list is sorted before it is compared.
    std::ranges::sort(opened->paths);
    EXPECT_EQ(opened->paths, (std::vector<std::filesystem::path>{"/packs/storm/bolt.mp4", "/packs/storm/glow.mp4",
                                                                  "/packs/storm/rain.mp4"}));
  }
  // No tracking and no mask: the halo is hidden and the held clip not drawn.
  EXPECT_FALSE(rec->sprite_place);
  // The slot does have a placement, but with the value 0 beside it, which is what keeps the clip
  // from being drawn.
  ASSERT_TRUE(rec->fx_place[1]);
  EXPECT_EQ(rec->fx_place[1]->second, 0.0f);
}

TEST_F(RoomEffects, SwitchingThePackOffClearsEverythingInThatFrame) {
  const auto pack = test_pack();
  vision::pose::Pose seen;
  // Puts every body point in the middle of the picture, so that the halo has a body to follow and
  // really is placed before the clear.
  for (auto& p : seen.points) p = {0.5f, 0.5f, 1};
  body.pose = &seen;
  fx.frame(gpu, pack, 500, gpu_compositor::Transform{}, body);
  ASSERT_TRUE(rec->sprite_place);
  fx.clear(gpu);
  EXPECT_FALSE(fx.loaded());
  EXPECT_EQ(fx.running_videos(), 0u);
  EXPECT_FALSE(rec->lut_edge);
  EXPECT_FALSE(rec->sprite_width);
  EXPECT_TRUE(rec->lines.empty());
  EXPECT_FALSE(rec->fx[0]);
  EXPECT_FALSE(rec->fx[1]);
  EXPECT_FALSE(rec->fill);
  EXPECT_EQ(rec->grade.mode, gpu_compositor::GradeTarget::Off);
  // Clearing sets the LUT too, so an unchanged count shows that the second clear made no such
  // call.
  const int luts = rec->luts_set;
  fx.clear(gpu);
  EXPECT_EQ(rec->luts_set, luts) << "nothing loaded, nothing to clear";
}

}  // namespace
}  // namespace player::compose::testing
