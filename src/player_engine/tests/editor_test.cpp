// The scene editor's preview on a held clock: the air way, the drawn way with
// its pacing and budget, the draft's end, and the camera pictures it draws.
#include <gtest/gtest.h>

#include <cstring>

#include "player/frame/testing/test_frames.hpp"
#include "player/scene/testing/scene_fakes.hpp"
#include "player_engine/editor/editor.hpp"
#include "player_engine/editor/scenes_preview.hpp"
#include "player_engine/player.hpp"
#include "test_support/held_clock.hpp"

namespace player_engine::editor {
namespace {

using namespace std::chrono_literals;
using player::frame::testing::solid;
using player::scene::testing::item;

// Two 32-bit numbers, width and height, come before the pixels: 360 x 640 x 4 = 921,600 bytes,
// plus 8.
constexpr std::size_t kDrawnBytes = 8 + std::size_t{360} * 640 * 4;  // 921,608
// Thumbnails from the air are smaller, so the slot's size tells which way filled it.
constexpr std::size_t kAirBytes = 8 + kPreviewBytes;               // 518,408

// Time moves only through the instants passed to tick(), so each pacing limit can be tested to the
// millisecond.
class EditorPreview : public ::testing::Test {
 protected:
  // A scene reaches a camera in two steps: the item names source "b", the settings map "b" to
  // "cam-b", and the pool maps "cam-b" to `other_`. The pool entry without an id is the current
  // camera.
  EditorPreview() {
    pool_.publish({{std::nullopt, current_}, {std::string("cam-b"), other_}});
    EXPECT_TRUE(ctl_.change(false, {.rev = true, .apply_live = false, .save = false}, [](player::setup::Settings& s) {
      player::setup::sources::Source source;
      source.id = "b";
      source.camera = "cam-b";
      s.sources.push_back(source);
      return true;
    }));
    // Colours are given as blue, green, red, while pixel() reads red first: {200, 10, 10} comes
    // back as {10, 10, 200, 255}.
    current_->store(solid(1080, 1920, {200, 10, 10}), true);  // blue
    other_->store(solid(1080, 1920, {10, 200, 10}), true);    // green
  }

  // Every edit, ending the draft included, raises `changes` in the same with() call that replaces
  // the scene.
  void set_draft(std::optional<scenes::Scene> scene) {
    draft_->with([&](Draft& d) {
      ++d.changes;
      d.scene = std::move(scene);
    });
  }
  static scenes::Scene scene(std::vector<scenes::Item> items, std::string id = "s1") {
    scenes::Scene s;
    s.id = std::move(id);
    s.items = std::move(items);
    return s;
  }
  // Without a budget the tick has no deadline to respect. The empty probe is enough here because
  // the camera frames carry their bytes.
  void tick(base::Clock::Instant at, std::optional<base::Clock::Duration> budget = std::nullopt) {
    editor_.tick({.now = at, .control = ctl_, .pool = pool_, .current = current_, .live = nullptr,
                  .budget = budget, .probe = {}});
  }
  SeqBytes slot() const { return slot_->get(); }
  // The RGBA pixel at (x, y) of the slot's picture.
  std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const {
    // One read serves both the width and the pixel, so they belong to the same picture. At width
    // 360, (180, 320) starts at byte 8 + (320 x 360 + 180) x 4 = 461,528.
    const SeqBytes s = slot();
    std::uint32_t w = 0;
    std::memcpy(&w, s.bytes.data(), 4);
    std::array<std::uint8_t, 4> p{};
    std::memcpy(p.data(), s.bytes.data() + 8 + (std::size_t{y} * w + x) * 4, 4);
    return p;
  }

  base::Clock::Instant t0_ = base::Clock::Instant{} + 100s;
  std::shared_ptr<DraftCell> draft_ = std::make_shared<DraftCell>();
  std::shared_ptr<FrameSlot> slot_ = std::make_shared<FrameSlot>();
  // Built from `draft_`, `slot_` and `t0_`, which must therefore be declared above it.
  Editor editor_{draft_, slot_, player::scene::ShowOptions{.clock = test_support::HeldClock::moving(t0_)}};
  player::setup::CameraCtl ctl_{std::nullopt};
  Pool pool_;
  std::shared_ptr<LatestCamera> current_ = std::make_shared<LatestCamera>();
  std::shared_ptr<LatestCamera> other_ = std::make_shared<LatestCamera>();
};

TEST(Payload, IsWidthHeightAndPixelsWithRedAndBlueExchangedWhenAsked) {
  const std::vector<std::uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8};
  // Bytes 0 and 2 of each pixel change places and alpha stays: 1, 2, 3, 4 becomes 3, 2, 1, 4.
  EXPECT_EQ(payload(2, 1, bgra, true), (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 3, 2, 1, 4, 7, 6, 5, 8}));
  // The header is little-endian, and without pixels it is the whole payload.
  EXPECT_EQ(payload(0x01020304, 1, {}, false), (std::vector<std::uint8_t>{4, 3, 2, 1, 1, 0, 0, 0}));
}

TEST_F(EditorPreview, TheAirWayAdoptsTheOutputThumbnailAtMostEvery30Ms) {
  set_draft(scene({item("cam", "camera")}));
  EXPECT_FALSE(editor_.wants_air("s1", t0_));  // no show yet
  tick(t0_);
  ASSERT_EQ(slot().bytes.size(), kDrawnBytes);  // the one drawn picture after the change
  EXPECT_EQ(slot().seq, 1u);
  // The picture drawn at t0 starts the 30 ms wait, just as an adopted thumbnail does later: one
  // taken at 30 ms blocks the next until 60 ms.
  EXPECT_FALSE(editor_.wants_air("s1", t0_ + 29ms));
  EXPECT_FALSE(editor_.wants_air("other", t0_ + 30ms));
  EXPECT_FALSE(editor_.wants_air(std::nullopt, t0_ + 30ms));
  ASSERT_TRUE(editor_.wants_air("s1", t0_ + 30ms));

  const std::vector<std::uint8_t> thumbnail(kPreviewBytes, 7);
  editor_.take_air(t0_ + 30ms, thumbnail, kPreviewWidth, kPreviewHeight);
  const SeqBytes aired = slot();
  EXPECT_EQ(aired.seq, 2u);
  ASSERT_EQ(aired.bytes.size(), kAirBytes);
  EXPECT_EQ(aired.bytes[0], 270 % 256);
  EXPECT_EQ(aired.bytes[4], 480 % 256);
  EXPECT_EQ(aired.bytes[8], 7);
  EXPECT_FALSE(editor_.wants_air("s1", t0_ + 59ms));
  // At 70 ms the 66 ms step since t0 is over and there is a new picture to draw, so only the
  // thumbnail taken at 30 ms holds the drawn way back. 90 ms is still just 60 ms after it.
  current_->store(solid(1080, 1920, {0, 0, 200}), true);  // a new camera picture
  tick(t0_ + 70ms);  // the air way keeps the drawn way quiet
  tick(t0_ + 90ms);
  EXPECT_EQ(slot().seq, 2u);
}

TEST_F(EditorPreview, AThumbnailOfTheWrongSizeIsDroppedYetTheDrawnWayRests) {
  set_draft(scene({item("cam", "camera")}));
  tick(t0_);
  // One byte short: nothing is stored, but the time of the call still counts. 140 ms is only 40 ms
  // after it, and 166 ms is the full 66 ms.
  editor_.take_air(t0_ + 100ms, std::vector<std::uint8_t>(kPreviewBytes - 1, 7), kPreviewWidth, kPreviewHeight);
  EXPECT_EQ(slot().seq, 1u);
  current_->store(solid(1080, 1920, {0, 0, 200}), true);
  tick(t0_ + 140ms);
  EXPECT_EQ(slot().seq, 1u);
  tick(t0_ + 166ms);
  EXPECT_EQ(slot().seq, 2u);
}

TEST_F(EditorPreview, TheDrawnWayStepsEvery66MsAndOnlyOnChange) {
  set_draft(scene({item("cam", "camera")}));
  tick(t0_);
  ASSERT_EQ(slot().seq, 1u);
  EXPECT_EQ(slot().bytes.size(), kDrawnBytes);
  EXPECT_EQ(pixel(180, 320), (std::array<std::uint8_t, 4>{10, 10, 200, 255}));  // the current camera, as RGBA
  // A due step that finds nothing new still restarts the interval. That is why 100 ms, 34 ms
  // later, is too soon and 132 ms is the next step.
  tick(t0_ + 66ms);  // nothing changed
  EXPECT_EQ(slot().seq, 1u);
  current_->store(solid(1080, 1920, {0, 0, 200}), true);
  tick(t0_ + 100ms);  // too soon after the last step
  EXPECT_EQ(slot().seq, 1u);
  tick(t0_ + 132ms);
  EXPECT_EQ(slot().seq, 2u);
  EXPECT_EQ(pixel(180, 320), (std::array<std::uint8_t, 4>{200, 0, 0, 255}));
}

TEST_F(EditorPreview, ADraftChangeDrawsAtOnce) {
  set_draft(scene({item("cam", "camera")}));
  tick(t0_);
  set_draft(scene({item("cam", "camera", {0, 0, 0.5, 0.5})}));
  // Only 5 ms after the last picture: a changed draft does not wait for the 66 ms step.
  tick(t0_ + 5ms);
  EXPECT_EQ(slot().seq, 2u);
}

TEST_F(EditorPreview, AFrameDueSoonGoesFirstUnlessThePreviewIsStale) {
  set_draft(scene({item("cam", "camera")}));
  tick(t0_);
  current_->store(solid(1080, 1920, {0, 0, 200}), true);
  // The step is due, but 3 ms is too little time, so it is put off. Putting it off must not use up
  // the step, since the next tick at the same instant draws.
  tick(t0_ + 100ms, 3ms);
  EXPECT_EQ(slot().seq, 1u);
  tick(t0_ + 100ms, 8ms);  // enough time left
  EXPECT_EQ(slot().seq, 2u);
  current_->store(solid(1080, 1920, {0, 200, 0}), true);
  tick(t0_ + 360ms, 3ms);  // 260 ms old: goes on
  EXPECT_EQ(slot().seq, 3u);
}

TEST_F(EditorPreview, TheDraftEndingEmptiesTheSlotAndDropsTheShow) {
  set_draft(scene({item("cam", "camera")}));
  tick(t0_);
  ASSERT_TRUE(editor_.show());
  // Ending the draft puts the slot back to its empty state, with seq 0 rather than the next
  // number, and does so on the next tick without pacing.
  set_draft(std::nullopt);
  tick(t0_ + 1ms);
  EXPECT_EQ(slot().seq, 0u);
  EXPECT_TRUE(slot().bytes.empty());
  EXPECT_FALSE(editor_.show());
  EXPECT_EQ(editor_.thumbs(), 0u);
  EXPECT_FALSE(editor_.wants_air("s1", t0_ + 1s));
}

TEST_F(EditorPreview, CameraItemsShowTheirSourcesOrTheCurrentCamera) {
  // The third item covers only 36 x 64 pixels in the corner, clear of both points sampled below.
  // It repeats "b" to show that one source needs one thumb, however many items use it.
  set_draft(scene({item("left", "camera", {0, 0, 0.5, 1}, R"({"source":"b"})"),
                   item("right", "camera", {0.5, 0, 0.5, 1}, R"({"source":"unknown"})"),
                   item("again", "camera", {0, 0, 0.1, 0.1}, R"({"source":"b"})")}));
  tick(t0_);
  EXPECT_EQ(editor_.thumbs(), 3u);  // the current camera, "b" once, "unknown"
  EXPECT_EQ(pixel(90, 320), (std::array<std::uint8_t, 4>{10, 200, 10, 255}));   // "b": the green camera
  EXPECT_EQ(pixel(270, 320), (std::array<std::uint8_t, 4>{10, 10, 200, 255}));  // unknown: the current one
}

// A scene input whose pictures live only in GPU memory, on surface 7.
class GpuOnlyInput : public scene_src::SceneInput {
 public:
  // Holds a reference to the caller's counter, so the test can announce a new picture after the
  // editor has taken ownership of the input. The counter must outlive the input.
  explicit GpuOnlyInput(const std::uint64_t& seq) : seq_(seq) {}
  std::optional<scene_src::PicView> latest(scene_src::Instant) override {
    // The empty pixel span leaves the surface from vram() as the only way to the picture.
    return scene_src::PicView{{}, seq_, 64, 36, 0};
  }
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {64, 36}; }
  std::uint32_t vram() const override { return 7; }

 private:
  const std::uint64_t& seq_;
};

TEST_F(EditorPreview, AGpuOnlyPictureIsReadBackThreeTimesThenKeptUntilItChanges) {
  // Declared before the editor, whose input refers to it until the editor is destroyed.
  std::uint64_t input_seq = 1;
  Editor editor(draft_, slot_,
                player::scene::ShowOptions{.clock = test_support::HeldClock::moving(t0_),
                                           .open = [&](std::string_view, const json::Value&)
                                       -> std::expected<std::unique_ptr<scene_src::SceneInput>, std::string> {
                                     return std::make_unique<GpuOnlyInput>(input_seq);
                                   }});
  std::vector<std::uint32_t> probed;
  // Stands in for the GPU read-back: the source frame has no bytes and carries the surface number
  // in `lane`, and the probe fills `out` with pixels.
  const Probe probe = [&](const vcam_core::DecodedFrame& source, std::uint32_t side, vcam_core::DecodedFrame& out) {
    EXPECT_EQ(side, kProbeSide);
    EXPECT_TRUE(source.data.empty());
    probed.push_back(source.lane);
    out = solid(source.width, source.height, {1, 2, 3});
    return true;
  };
  set_draft(scene({item("screen", "screen", {0, 0, 1, 1}, R"({"path":"x"})")}));
  const auto step = [&](int n) {
    // Steps are 70 ms apart, just over the 66 ms interval, so pacing never causes a missing probe.
    editor.tick({.now = t0_ + n * 70ms, .control = ctl_, .pool = pool_, .current = current_, .live = nullptr,
                 .budget = std::nullopt, .probe = probe});
  };
  // Five steps give three probes; the last two use the kept copy. A new seq allows three more,
  // which makes six after ten steps.
  for (int n = 0; n < 5; ++n) step(n);
  EXPECT_EQ(probed, (std::vector<std::uint32_t>{7, 7, 7}));
  input_seq = 2;
  for (int n = 5; n < 10; ++n) step(n);
  EXPECT_EQ(probed.size(), 6u);
}

TEST(ScenesPreview, WantsEachVisibleCameraSourceOnce) {
  scenes::Scene s;
  s.items = {item("a", "camera", {0, 0, 1, 1}, R"({"source":"x"})"), item("b", "camera", {0, 0, 1, 1}, R"({"source":"x"})"),
             item("c", "camera", {0, 0, 1, 1}, R"({"source":"y"})", 0, true), item("d", "camera", {0, 0, 1, 1}, R"({"source":5})"),
             item("e", "image", {0, 0, 1, 1}, R"({"source":"z"})")};
  // "x" is used twice but listed once, "y" is left out by its item's trailing true, and the image
  // is no camera. A source that is not a string counts as "", the same as none.
  EXPECT_EQ(player_engine::preview_camera_sources(s), (std::vector<std::string>{"x", ""}));
}

TEST(ScenesPreview, StoresTheDraftWantsItsSourcesAndOpensThePlayer) {
  PlayerShared shared;
  shared.ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  int launches = 0;
  // A null channel means the launch failed, so the open ends in an error and no pipeline runs
  // during the test.
  Player player(Hooks{}, shared, [&](Player&) {
    ++launches;
    return std::shared_ptr<CmdChannel>();  // the pipeline cannot start
  });
  const std::uint64_t rev = shared.ctl->rev();
  scenes::Scene s;
  s.id = "s1";
  s.items = {item("a", "camera", {0, 0, 1, 1}, R"({"source":"x"})"), item("b", "image")};

  const auto first = player_engine::scenes_preview(player, s);
  ASSERT_FALSE(first);  // the open's error, after the draft was stored
  EXPECT_EQ(first.error().code, "play_failed");
  EXPECT_EQ(shared.ctl->editor_sources(), (std::vector<std::string>{"x"}));
  // The rev goes up because the wanted sources changed from none to "x"; the image adds none.
  EXPECT_EQ(shared.ctl->rev(), rev + 1);
  EXPECT_EQ(shared.draft->get().changes, 1u);
  ASSERT_TRUE(shared.draft->get().scene);
  EXPECT_EQ(shared.draft->get().scene->id, "s1");

  (void)player_engine::scenes_preview(player, s);  // the same sources: the pool is not asked again
  EXPECT_EQ(shared.ctl->rev(), rev + 1);
  EXPECT_EQ(shared.draft->get().changes, 2u);

  // Puts in a leftover picture, so the checks below prove that ending the preview clears the slot
  // itself, with no editor tick.
  shared.scene_preview->set({.seq = 4, .bytes = {1, 2, 3}});
  EXPECT_TRUE(player_engine::scenes_preview(player, std::nullopt));
  EXPECT_TRUE(shared.ctl->editor_sources().empty());
  EXPECT_EQ(shared.scene_preview->get().seq, 0u);
  EXPECT_TRUE(shared.scene_preview->get().bytes.empty());
  EXPECT_FALSE(shared.draft->get().scene);
  EXPECT_EQ(shared.draft->get().changes, 3u);
  // Both calls with a scene tried to open the player, the second in spite of the first failure;
  // ending the preview did not.
  EXPECT_EQ(launches, 2);
}

}  // namespace
}  // namespace player_engine::editor
