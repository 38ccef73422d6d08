// Scene items showing cameras of the pool: sources matched to capture slots,
// each slot locked once for a frame, and what each camera part is given.
#include <gtest/gtest.h>

#include <future>

#include "player/scene/testing/scene_fakes.hpp"  // the scene tests' recording compositor
#include "player_engine/loop/scene_cams.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "source_of.hpp"
#include "test_support/held_clock.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using player::scene::testing::Call;
using player::scene::testing::item;
using player::scene::testing::RecordingGpu;

// Sixteen pixels of four bytes, so `data` holds 64 bytes. Only the blue byte differs between the
// cameras of a test, so comparing bytes tells whose frame a layer was given.
vcam_core::DecodedFrame solid_frame(std::uint8_t blue, std::uint64_t pts) {
  vcam_core::DecodedFrame f;
  f.width = 4, f.height = 4, f.pts = pts;
  for (int i = 0; i < 16; ++i) f.data.insert(f.data.end(), {blue, 0, 0, 255});
  return f;
}

using testing::source;

// Three outcomes are kept apart: a value with a slot, a value whose slot is null, and no value at
// all. "a" and "b" name different cameras, but both entries hold the same `desk` object, so both
// must give that one pointer. "c" names no camera and matches the unnamed entry, which holds
// `main`, the live camera: it gets no value.
TEST(SceneCams, SourcesMatchTheSlotOfTheirCamera) {
  const auto desk = std::make_shared<LatestCamera>(), main = std::make_shared<LatestCamera>();
  const std::vector<Entry> slots = {{"usb-desk", desk}, {"video-desk", desk}, {std::nullopt, main}};
  const std::vector<player::setup::sources::Source> sources = {source("a", "usb-desk"), source("b", "video-desk"),
                                                               source("c", std::nullopt), source("d", "unplugged")};
  struct Case {
    const char* id;
    // Whether a value comes back at all. "d" is listed with a null slot because its camera is not
    // in the pool, while "nobody" is not a source and gives nothing.
    bool listed;
    std::shared_ptr<LatestCamera> slot;
  } cases[] = {{"a", true, desk}, {"b", true, desk}, {"c", false, nullptr}, {"d", true, nullptr},
               {"nobody", false, nullptr}};
  for (const Case& c : cases) {
    const auto cam = scene_cams(c.id, sources, slots, main);
    ASSERT_EQ(cam.has_value(), c.listed) << c.id;
    if (cam) {
      EXPECT_EQ(cam->source, c.id);
      EXPECT_EQ(cam->slot, c.slot) << c.id;
    }
  }
}

// Searches from the end, so the newest call for that layer wins. The pointer leads into `calls`
// and dies when that vector is assigned again.
const Call* last_layer(const std::vector<Call>& calls, std::string_view op, std::size_t index) {
  for (auto c = calls.rbegin(); c != calls.rend(); ++c)
    if (c->op == op && c->index == index) return &*c;
  return nullptr;
}

// Two items on one camera (under two sources), one on the live camera and one
// on a camera no slot serves.
TEST(SceneCams, OneCameraUnderTwoSourcesIsLockedOnceAndSharedByBoth) {
  const auto clock = test_support::HeldClock::moving();
  // Filled in when the composer builds its compositor. The composer owns the object through the
  // returned `unique_ptr`; this raw pointer only looks at it, so it may be used only while the
  // composer lives.
  auto gpu = std::make_shared<RecordingGpu*>(nullptr);
  player::compose::ComposerOptions options;
  options.clock = clock;
  options.make_gpu = [gpu]() -> std::expected<std::unique_ptr<player::compose::GpuCompositor>, std::string> {
    auto made = std::make_unique<RecordingGpu>();
    *gpu = made.get();
    return made;
  };
  StudioComposer composer(std::move(options));

  const auto desk = std::make_shared<LatestCamera>(), main = std::make_shared<LatestCamera>();
  // Both frames have the same size and pts, so the blue byte, 10 against 200, is what tells them
  // apart.
  desk->store(solid_frame(10, 100), true);
  main->store(solid_frame(200, 100), true);
  const std::vector<Entry> slots = {{"usb-desk", desk}, {"video-desk", desk}, {"front", main}};
  const std::vector<player::setup::sources::Source> sources = {source("a", "usb-desk"), source("b", "video-desk"),
                                                               source("c", "front"), source("d", "unplugged")};
  // One item in each quarter of the picture. Their order here gives the layer indexes 0 to 3 used
  // in the checks below.
  const auto scene = std::make_shared<scenes::Scene>(player::scene::testing::scene_of({
      item("1", "camera", {0, 0, 0.5, 0.5}, R"({"source":"a"})"),
      item("2", "camera", {0.5, 0, 0.5, 0.5}, R"({"source":"b"})"),
      item("3", "camera", {0, 0.5, 0.5, 0.5}, R"({"source":"c"})"),
      item("4", "camera", {0.5, 0.5, 0.5, 0.5}, R"({"source":"d"})"),
  }));
  // The scene has to be shown first, because the composer is then asked which camera sources its
  // items need.
  composer.update(ShowScene{scene});
  ASSERT_TRUE(composer.scene_shown());
  std::vector<SceneCamera> cameras;
  for (const std::string& id : composer.scene_camera_sources())
    if (auto cam = scene_cams(id, sources, slots, main)) cameras.push_back(std::move(*cam));
  // The entries are "a", "b" and "d". "c" is on the live camera, whose frame reaches the composer
  // through `Frame::camera`, so it needs no entry.
  ASSERT_EQ(cameras.size(), 3u);
  composer.update(SceneCameras{cameras});

  // As the compose loop does: the live camera's slot is held for the call.
  const auto compose_frame = [&] {
    // Composing on another thread turns a deadlock into a wait that runs out, which the test can
    // report.
    return std::async(std::launch::async, [&] {
      // `main` stays locked until `compose` returns. Had "c" been given the `main` slot as well,
      // the same thread would try to lock it a second time.
      return main->with_frame([&](const vcam_core::DecodedFrame* live) {
        return composer.compose(player::compose::Frame{.camera = live}).value_or(false);
      });
    });
  };
  auto first = compose_frame();
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready) << "a camera locked twice never gives a frame";
  ASSERT_TRUE(first.get());
  ASSERT_NE(*gpu, nullptr);
  auto calls = (*gpu)->take();
  const Call* a = last_layer(calls, "layer", 0);
  const Call* b = last_layer(calls, "layer", 1);
  const Call* c = last_layer(calls, "layer", 2);
  const Call* d = last_layer(calls, "layer", 3);
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(a->bytes, desk->with_frame([](const auto* f) { return f->data; }));
  EXPECT_EQ(a->bytes, b->bytes);
  // The bytes alone could match by chance of content. The equal picture number shows that both
  // items were given the same stored frame, and the next check ties that number to the slot's own
  // count.
  EXPECT_EQ(a->picture, b->picture);
  EXPECT_EQ(a->picture, desk->frames());
  EXPECT_EQ(c->bytes, main->with_frame([](const auto* f) { return f->data; })) << "the live camera's own frame";
  EXPECT_FALSE(d->picture) << "no slot, no frame";

  // Moves the held clock on by 100 ms without a real wait, so the fade has an exact age in the
  // second frame.
  clock->sleep_for(100ms, {});
  auto second = compose_frame();
  ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
  // Assigning `calls` ends the life of `a`, `b`, `c` and `d`, which pointed into the old vector.
  // They must not be read from here on.
  calls = (*gpu)->take();
  const Call* fading = last_layer(calls, "fade", 3);
  ASSERT_NE(fading, nullptr);
  EXPECT_NEAR(fading->opacity, 0.6f, 1e-4);
  // Layer 0 has its frame, so no fade is drawn over it. Only the item without a slot is checked
  // for one.
  EXPECT_EQ(last_layer(calls, "fade", 0), nullptr);
}

}  // namespace
}  // namespace player_engine
