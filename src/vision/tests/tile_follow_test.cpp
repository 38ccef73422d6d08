#include "vision/follow/tile_follow.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "eventually.hpp"
#include "frames.hpp"
#include "start_values.hpp"
#include "vision/testing/scripted_detector.hpp"

namespace {

using namespace std::chrono_literals;
using vision::face::Face;
using vision::follow::Follow;
using vision::follow::Instant;
using vision::follow::TileFollow;
using player::look::Look;
using player::look::Window;
using vision::testing::eventually;
using vision::testing::ScriptedDetector;

using vision::testing::kFace;
using vision::testing::t0;
const Follow kOn{true, 42, 50, 12};

vcam_core::DecodedFrame camera() { return vision::testing::black_camera(640, 360); }

// A phone picture that lives only on the GPU.
vcam_core::DecodedFrame gpu_only(std::uint32_t lane) {
  vcam_core::DecodedFrame frame;
  frame.width = 1080;
  frame.height = 1920;
  frame.lane = lane;
  return frame;
}

// The compositor's read-back, scripted: records each call and has a picture
// ready when told.
struct FakeProbe : vision::follow::GpuProbe {
  struct Call {
    std::uint32_t lane;
    bool request;
    std::uint32_t size;
  };
  std::vector<Call> calls;
  bool ready = false;

  bool probe_with(std::uint32_t lane, bool request, std::uint32_t size, vcam_core::DecodedFrame& out) override {
    calls.push_back({lane, request, size});
    if (!ready) return false;
    out = vision::testing::black_camera(270, 480);
    return true;
  }
};

class TileFollowTest : public ::testing::Test {
 protected:
  ScriptedDetector detector;
  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  TileFollow tiles{detector.set_up(), threads};
  Look look;
};

TEST_F(TileFollowTest, TakeRemovesTheTileAndTheLastTakesItsPlace) {
  for (const char* key : {"A", "B", "C"}) tiles.view(key, kOn, camera(), look, t0, nullptr);
  EXPECT_FALSE(tiles.take("D"));
  EXPECT_EQ(tiles.keys(), (std::vector<std::string>{"A", "B", "C"}));
  const auto taken = tiles.take("A");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->interval(), vision::follow::kLiveInterval);
  EXPECT_EQ(taken->follow(), kOn);
  EXPECT_TRUE(taken->has_worker());
  EXPECT_EQ(tiles.keys(), (std::vector<std::string>{"C", "B"}));
}

TEST_F(TileFollowTest, KeepDropsTheOtherTilesAndEndsTheirWorkers) {
  const base::ThreadKeeper& keeper = *threads;
  for (const char* key : {"A", "B", "C"}) tiles.view(key, kOn, camera(), look, t0, nullptr);
  EXPECT_EQ(keeper.unjoined(), 3u);
  tiles.keep(std::vector<std::string>{"B", "C"});
  EXPECT_EQ(tiles.keys(), (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 2u; }));
  tiles.keep({});
  EXPECT_TRUE(tiles.keys().empty());
}

TEST_F(TileFollowTest, ATakenTileCarriesItsFramingToTheLiveLayer) {
  detector.answer({kFace});
  Instant now = t0;
  // Thumbnails are offered a picture every 200 ms.
  for (int i = 0; i < 100; ++i, now += 200ms) {
    const int seen = detector.pictures();
    if (tiles.view("A", kOn, camera(), look, now, nullptr).w < 0.99) break;
    ASSERT_TRUE(eventually([&] { return detector.pictures() > seen; }));
  }
  auto live = tiles.take("A");
  ASSERT_TRUE(live);
  EXPECT_EQ(live->face(), kFace);
  const Window view = *live->view();
  EXPECT_LT(view.w, 0.99);
  // The live layer continues from there: no jump back to the crop window.
  EXPECT_LT(live->step(camera(), look, now + 33ms).w, 0.99);
}

TEST_F(TileFollowTest, FollowingOffResetsTheTileAndGivesTheCropWindow) {
  tiles.view("A", kOn, camera(), look, t0, nullptr);
  look.crop = {1000, 0, 0, 0};
  const Window w = tiles.view("A", Follow{}, camera(), look, t0 + 200ms, nullptr);
  EXPECT_NEAR(w.x, 0.1, 1e-12);
  auto taken = tiles.take("A");
  ASSERT_TRUE(taken);
  EXPECT_FALSE(taken->has_worker());
  EXPECT_FALSE(taken->view());
}

TEST_F(TileFollowTest, ClampsTheSettingsItIsGiven) {
  tiles.view("A", Follow{true, 0, 255, 255}, camera(), look, t0, nullptr);
  EXPECT_EQ(tiles.take("A")->follow(), (Follow{true, 25, 100, 30}));
}

TEST_F(TileFollowTest, AGpuOnlyPictureIsProbedAtMostEvery200Ms) {
  FakeProbe probe;
  for (const auto at : {0ms, 100ms, 199ms, 200ms, 350ms, 400ms})
    tiles.view("phone", kOn, gpu_only(2), look, t0 + at, &probe);
  std::vector<bool> requests;
  for (const auto& call : probe.calls) {
    EXPECT_EQ(call.lane, 2u);
    EXPECT_EQ(call.size, 480u);
    requests.push_back(call.request);
  }
  EXPECT_EQ(requests, (std::vector<bool>{true, false, false, true, false, true}));
  EXPECT_EQ(detector.pictures(), 0);  // nothing read back: nothing to detect on
}

TEST_F(TileFollowTest, AReadBackIsWhatTheDetectorSees) {
  FakeProbe probe;
  probe.ready = true;
  tiles.view("phone", kOn, gpu_only(0), look, t0, &probe);
  EXPECT_TRUE(eventually([&] { return detector.pictures() == 1; }));
}

TEST_F(TileFollowTest, WithoutACompositorNothingIsProbed) {
  const Window w = tiles.view("phone", kOn, gpu_only(1), look, t0, nullptr);
  EXPECT_EQ(w, (Window{0, 0, 1, 1}));
}

}  // namespace
