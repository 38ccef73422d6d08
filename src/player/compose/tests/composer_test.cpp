/*
 * Runs whole frames through a Composer with a Studio's sources in it and reads back the BGRA, NV12
 * and preview pictures, the log lines and what the compositor was asked to do. The fixture's
 * make() builds the pair either with a recording GPU compositor or with none, which sends the
 * frame to the processor. Tests then push state in through update(), the overlay slot or an
 * inserted source, call compose(), and compare single pixels or recorded settings. The GPU record,
 * the log lines and the clock are shared through the fixture, so they stay readable after the
 * composer has taken ownership of the objects that write to them.
 */
#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "player/compose/preview.hpp"
#include "player/compose/shown.hpp"
#include "player/frame/card.hpp"
#include "player/frame/output.hpp"
#include "player/frame/yuv.hpp"
#include "composer_fakes.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "vcam_core/nv12.hpp"
#include "test_support/held_clock.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;
using player::compose::testing::FakeGpu;
using player::compose::testing::FakeScene;
using player::frame::kBgraBytes;
using namespace std::chrono_literals;

// The Y byte and the (Cb, Cr) pair at pixel (x, y) of an NV12 output frame.
std::array<std::uint8_t, 3> yuv_at(const std::vector<std::uint8_t>& nv12, std::uint32_t x, std::uint32_t y) {
  // The chroma plane starts after width * height luma bytes and holds one row of width bytes for
  // every two picture rows. Clearing the lowest bit of x lands on the Cb byte of the pair: pixel
  // (801, 101) reads chroma row 50, bytes 800 and 801.
  const std::size_t chroma = std::size_t{vcam_core::kOutputSize.width} * vcam_core::kOutputSize.height +
                             std::size_t{y / 2} * vcam_core::kOutputSize.width + (x & ~1u);
  return {nv12[std::size_t{y} * vcam_core::kOutputSize.width + x], nv12[chroma], nv12[chroma + 1]};
}

// A screen feed without any capture behind it: a test plays the capturing side by writing into the
// shared frames itself.
struct FakeFeed : compose::ScreenFeed {
  compose::ScreenFrames shared;
  compose::ScreenFrames& frames() override { return shared; }
};

class ComposerTest : public ::testing::Test {
 protected:
  // Calling this again replaces both objects, which the table tests use to get a fresh composer
  // per case. The studio is built on the composer, so it has to be emplaced second.
  compose::Composer& make(bool with_gpu) {
    compose::ComposerOptions o;
    compose::StudioSources s;
    s.shown = shown;
    o.clock = clock;
    // Left unset, make_gpu makes the composer log that there is no GPU compositor and draw on the
    // processor. When set, every compositor it makes writes to the same record, so the test can
    // still read it after the unique_ptr is handed over.
    if (with_gpu)
      o.make_gpu = [this]() -> std::expected<std::unique_ptr<compose::GpuCompositor>, std::string> {
        ++gpus_made;
        return std::make_unique<FakeGpu>(gpu);
      };
    s.start_screen = [this](std::uint8_t display) -> std::unique_ptr<compose::ScreenFeed> {
      started_displays.push_back(display);
      auto feed = std::make_unique<FakeFeed>();
      // Borrowed from the feed that is about to be handed over, so it is valid only while that
      // feed lives, and it follows the newest feed when another display is started.
      feed_frames = &feed->shared;
      return feed;
    };
    composer.emplace(std::move(o));
    studio.emplace(*composer, std::move(s));
    return *composer;
  }
  // Counts whole lines that match exactly; a line that merely contains the text does not count.
  std::size_t count(std::string_view line) const { return std::count(lines.begin(), lines.end(), line); }

  // The sink writes into lines through this. The destructor body runs before any member is
  // destroyed, so nothing logged while the composer and studio go away, which happens after lines
  // is gone, can reach it.
  ~ComposerTest() override { base::remove_log_sink(sink); }

  std::optional<compose::Composer> composer;
  std::optional<compose::Studio> studio;  // the studio's sources in it
  // Declared before the sink because members are initialised in this order, and the sink may
  // append as soon as it is registered.
  std::vector<std::string> lines;
  const base::LogSinkId sink =
      base::add_log_sink([this](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  std::shared_ptr<FakeGpu::Record> gpu = std::make_shared<FakeGpu::Record>();
  int gpus_made = 0;
  std::vector<std::uint8_t> started_displays;
  const std::shared_ptr<compose::ShownSlot> shown = std::make_shared<compose::ShownSlot>();
  compose::ScreenFrames* feed_frames = nullptr;
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
};

TEST_F(ComposerTest, NothingToShowTouchesNothing) {
  auto& c = make(false);
  // The result has two levels: the expected says whether composing failed, the bool inside whether
  // a picture was made. Nothing to show is a success holding false, not an error.
  auto r = c.compose({nullptr, nullptr, 255, true, true});
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_TRUE(c.nv12().empty());
  EXPECT_TRUE(c.bgra().empty());
  EXPECT_TRUE(lines.empty());  // not even the GPU was tried
}

TEST_F(ComposerTest, ClipAloneOverTheStandbyCardInBgraAndNv12) {
  auto& c = make(false);
  // The left half of the clip is key green, the right half red.
  auto clip = solid(1080, 1920, {51, 217, 0});
  for (std::uint32_t y = 0; y < 1920; ++y)
    for (std::uint32_t x = 540; x < 1080; ++x) {
      // Rows are packed without padding, so pixel (x, y) starts at (y * 1080 + x) * 4. The loop
      // starts at x = 540, which leaves columns 0 to 539 green.
      std::uint8_t* p = clip.data.data() + (std::size_t{y} * 1080 + x) * 4;
      p[0] = 0, p[1] = 0, p[2] = 255;
    }
  composer->update(compose::NewClip{true});
  auto r = c.compose({nullptr, &clip, 255, true, true});
  ASSERT_TRUE(r);
  ASSERT_TRUE(*r);
  const auto& card = player::frame::standby_card();
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 100, 100),
            pixel(card.data, vcam_core::kOutputSize.width, 100, 100));  // keyed away
  // x = 800 lies in the red half, which the key must leave alone, while x = 100 above lies in the
  // green half.
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 800, 100), opaque({0, 0, 255}));
  // Pure red in limited-range BT.601 is Y 82, Cb 90, Cr 240, so this also pins the conversion from
  // BGRA to NV12.
  EXPECT_EQ(yuv_at(c.nv12(), 800, 100), (std::array<std::uint8_t, 3>{82, 90, 240}));
  EXPECT_EQ(c.preview().size(), compose::kPreviewBytes);
  EXPECT_FALSE(c.gpu_frame_drawn());
  EXPECT_EQ(count("GPU compositor unavailable, using the CPU: no GPU compositor in this build"), 1u);
  ASSERT_TRUE(c.compose({nullptr, &clip, 255, true, false}));
  EXPECT_EQ(lines.size(), 1u);  // said once
}

TEST_F(ComposerTest, CameraWithTheDefaultGreenKeyOverBlack) {
  auto& c = make(false);
  player::look::Look look;
  look.green.on = true;
  // The look goes in before the frame, as compose() works with the state last given to update().
  composer->update(compose::CameraLook{look});
  auto camera = solid(1080, 1920, {51, 217, 0});
  // The one pixel that is not key green shows that the key removes the colour and not the whole
  // camera picture.
  camera.data[0] = 255, camera.data[1] = 255, camera.data[2] = 255;  // one white pixel at (0, 0)
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 0, 0), opaque({255, 255, 255}));
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 500, 500), opaque({0, 0, 0}));
  // Black in limited range is Y 16 with both chroma bytes at the neutral 128, not three zeros.
  EXPECT_EQ(yuv_at(c.nv12(), 500, 500), (std::array<std::uint8_t, 3>{16, 128, 128}));
  // The composer publishes the camera layer it has just drawn, with its size and look, in the
  // shared slot.
  auto layer = shown->get();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->width, 1080u);
  EXPECT_TRUE(layer->look.green.on);
  // The same picture is passed as the clip this time. With no camera in the frame the slot must be
  // emptied, or readers would keep seeing the previous layer.
  ASSERT_EQ(c.compose({nullptr, &camera, 255, true, false}), true);
  EXPECT_FALSE(shown->get());
}

TEST_F(ComposerTest, GpuFrameWithItsSettings) {
  auto& c = make(true);
  // An overlay of zeros with sequence 1. The sequence stays at 1 for all three frames below, so
  // the overlay count shows whether the upload is skipped for a picture already on the GPU.
  studio->overlay()->rgba.assign(kBgraBytes, 0);
  studio->overlay()->seq = 1;
  const auto camera = solid(64, 64, {1, 2, 3});
  const auto clip = solid(8, 8, {1, 2, 3});
  composer->update(compose::NewClip{false});
  // The clip's opacity is given in bytes and reaches the compositor as a fraction: 51 / 255 = 0.2.
  compose::Frame request{&camera, &clip, 51, true, false};
  request.flags = {.sink_takes_surfaces = false, .jpeg_preview_due = false};
  ASSERT_EQ(c.compose(request), true);
  EXPECT_TRUE(c.gpu_frame_drawn());
  EXPECT_EQ(gpu->camera_width, 64u);
  EXPECT_FLOAT_EQ(*gpu->clip_alpha, 0.2f);
  EXPECT_FALSE(gpu->settings.clip_green);
  EXPECT_FALSE(gpu->settings.clip_unchanged);
  EXPECT_FALSE(gpu->settings.camera_key);
  // Both inputs are solid {1, 2, 3}, so a value of 128 can only have come from the compositor's
  // own picture.
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 0, 0), opaque({128, 128, 128}));

  // A sink that takes surfaces needs no bytes read back, so the frame may stay on the GPU. A JPEG
  // preview that is due needs the bytes after all, which is why the third request turns
  // surface_only off again although the sink has not changed.
  request.flags = {.sink_takes_surfaces = true, .jpeg_preview_due = false};
  ASSERT_EQ(c.compose(request), true);
  EXPECT_TRUE(gpu->settings.surface_only);
  EXPECT_TRUE(gpu->settings.clip_unchanged);
  EXPECT_EQ(gpu->overlays, 1);  // same sequence: not uploaded again
  request.flags = {.sink_takes_surfaces = true, .jpeg_preview_due = true};
  ASSERT_EQ(c.compose(request), true);
  EXPECT_FALSE(gpu->settings.surface_only);
  EXPECT_EQ(gpus_made, 1);
  EXPECT_TRUE(lines.empty());
}

// The GPU keeps the clip texture it uploaded last only for that very frame:
// a later frame written into the same buffer, or the next clip's first frame
// there, is uploaded again.
TEST_F(ComposerTest, ANewClipFrameInTheSameBufferIsUploadedAgain) {
  auto& c = make(true);
  const auto camera = solid(64, 64, {1, 2, 3});
  auto clip = solid(8, 8, {1, 2, 3});
  clip.pts = 100;
  composer->update(compose::NewClip{false});
  // The request holds pointers, so a change made to clip after this line is seen by the next
  // compose() without building a new request.
  const compose::Frame request{&camera, &clip, 255, true, false};
  // Applies one change, makes one frame and tells whether the clip upload was skipped. The check
  // inside is an EXPECT because a fatal ASSERT returns nothing, which a lambda returning a bool
  // cannot do.
  const auto unchanged_after = [&](auto change) {
    change();
    EXPECT_EQ(c.compose(request), true);
    return gpu->settings.clip_unchanged;
  };
  EXPECT_FALSE(unchanged_after([] {}));
  EXPECT_TRUE(unchanged_after([] {}));
  // Address, size and bytes are all the same here; the timestamp alone has to mark it as another
  // frame.
  EXPECT_FALSE(unchanged_after([&] { clip.pts = 433'333; }));
  EXPECT_TRUE(unchanged_after([] {}));
  // Here even the timestamp stays at 433'333. Only the NewClip update separates the two frames, as
  // when one clip ends and the next begins with an equal timestamp.
  EXPECT_FALSE(unchanged_after([&] { composer->update(compose::NewClip{false}); }));
  EXPECT_TRUE(unchanged_after([] {}));
}

TEST_F(ComposerTest, HiddenOrMissingCameraOnTheGpu) {
  auto& c = make(true);
  auto scene = std::make_unique<FakeScene>();
  scene->bg = compose::HostBackground::NoHost;
  // Ownership moves to the composer on the next line; the raw pointer lets the test change the
  // scene between frames while the composer holds it.
  auto* s = scene.get();
  composer->update(compose::ShownScene{std::move(scene)});
  const auto camera = solid(64, 64, {1, 2, 3});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  // A camera frame was passed, but the scene hides the host, so a 1 by 1 picture goes to the
  // compositor in its place instead of the 64 pixel wide camera.
  EXPECT_EQ(gpu->camera_width, 1u);  // one black pixel
  s->bg = compose::HostBackground::Room;
  studio->overlay()->rgba.assign(kBgraBytes, 0);
  ASSERT_EQ(c.compose({nullptr, nullptr, 0, false, false}), true);
  EXPECT_EQ(gpu->camera_width, 1080u);  // the standby card
  // The card takes the default placement, not one left over from a camera.
  EXPECT_EQ(gpu->place, gpu_compositor::Transform{});
}

TEST_F(ComposerTest, GpuFailureFallsBackForGood) {
  auto& c = make(true);
  // The fake's compose call fails with this text. The first frame must still come out, drawn on
  // the processor, and the second must not try the GPU again: one compose, one compositor made,
  // one log line over two frames.
  gpu->fail = "boom";
  const auto camera = solid(1080, 1920, {0, 0, 255});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_FALSE(c.gpu_frame_drawn());
  EXPECT_EQ(yuv_at(c.nv12(), 10, 10), (std::array<std::uint8_t, 3>{82, 90, 240}));
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(gpu->composes, 1);
  EXPECT_EQ(gpus_made, 1);
  // Asking for the GPU outright does not bring it back after a failure, nor does it make a second
  // compositor.
  EXPECT_FALSE(c.ensure_gpu());
  EXPECT_EQ(lines, std::vector<std::string>{"GPU compose failed, using the CPU: boom"});
}

TEST_F(ComposerTest, SceneDrawFailureFallsBackInTheSameFrame) {
  auto& c = make(true);
  auto scene = std::make_unique<FakeScene>();
  // The error comes from the scene's own GPU drawing, before the compositor is asked to compose,
  // hence the count of 0 below. The frame is still finished on the processor with the camera in
  // it.
  scene->gpu_error = "layer too large";
  composer->update(compose::ShownScene{std::move(scene)});
  const auto camera = solid(1080, 1920, {0, 0, 255});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(gpu->composes, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"GPU compose failed, using the CPU: layer too large"});
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), opaque({0, 0, 255}));
}

TEST_F(ComposerTest, SceneOnTheProcessor) {
  auto& c = make(false);
  auto scene = std::make_unique<FakeScene>();
  auto* s = scene.get();
  player::look::Look small;
  // The camera gets the top left quarter of a 1080 by 1920 picture. (100, 100) is therefore inside
  // its layer, while (800, 100) and (1000, 1000) lie outside it.
  small.rect = {0, 0, 540, 960};
  s->layer.set(small);
  // All zeros means fully transparent, so the front canvas covers nothing but the single pixel
  // written next.
  s->front.assign(kBgraBytes, 0);
  std::fill_n(s->front.begin() + (std::size_t{1000} * vcam_core::kOutputSize.width + 1000) * 4, 4,
              255);  // one white front pixel
  composer->update(compose::ShownScene{std::move(scene)});
  const auto camera = solid(1080, 1920, {0, 0, 255});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 100, 100),
            opaque({0, 0, 255}));  // the camera in the scene's layer
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 800, 100), opaque({5, 6, 7}));  // the back canvas around it
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 1000, 1000), opaque({255, 255, 255}));

  // With the host hidden, the place where the camera was shows the back canvas, not black.
  s->bg = compose::HostBackground::NoHost;
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 100, 100), opaque({5, 6, 7}));
}

TEST_F(ComposerTest, StagePictureIsReportedOnEveryFrameThatWantsIt) {
  auto& c = make(false);
  player::look::Look look;
  look.green.on = true;
  look.green.stage = true;
  look.green.screen = 1;  // not wanted while the stage picture is
  composer->update(compose::CameraLook{look});
  const auto camera = solid(8, 8, {0, 0, 255});
  // Two frames give two messages: unlike the GPU fallback, which is said once, this is reported
  // per frame.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(count("stage picture unavailable: stage picture needs Windows"), 2u);
  EXPECT_TRUE(started_displays.empty());
  // The picture goes in as the clip, so there is no camera to treat, the stage picture is not
  // attempted and the count stays at 2.
  ASSERT_EQ(c.compose({nullptr, &camera, 255, true, false}), true);  // no camera: no treatment
  EXPECT_EQ(count("stage picture unavailable: stage picture needs Windows"), 2u);
}

TEST_F(ComposerTest, ScreenFeedIsTheBackdropOfAKeyedCamera) {
  auto& c = make(false);
  player::look::Look look;
  look.green.on = true;
  look.green.screen = 1;
  composer->update(compose::CameraLook{look});
  // The whole camera is key green, so every pixel shows whatever lies behind it.
  const auto camera = solid(1080, 1920, {51, 217, 0});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(started_displays, std::vector<std::uint8_t>{1});
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), opaque({0, 0, 0}));  // no screen frame yet

  // The raised sequence number marks a new screen picture. It then stays at 1 for the next frame
  // too, where the backdrop has to be kept and not dropped for lack of news.
  feed_frames->seq = 1;
  feed_frames->bgra = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {9, 8, 7}).data;
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), opaque({9, 8, 7}));
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);  // the same frame stays
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), opaque({9, 8, 7}));

  look.green.screen = 2;
  composer->update(compose::CameraLook{look});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  // The list also shows that display 1 was started once over three frames, and that a changed
  // number starts a new feed, which has no picture yet.
  EXPECT_EQ(started_displays, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), opaque({0, 0, 0}));  // the old backdrop is gone
}

TEST_F(ComposerTest, LightOnBlackClipIsFoundOnceAndDrawnSo) {
  auto& c = make(false);
  auto clip = solid(64, 64, {0, 0, 0});
  // One white pixel in the middle of a black clip, at byte (32 * 64 + 32) * 4 = 8320.
  std::uint8_t* centre = clip.data.data() + (32 * 64 + 32) * 4;
  centre[0] = centre[1] = centre[2] = 255;
  const auto camera = solid(1080, 1920, {40, 80, 120});
  composer->update(compose::NewClip{true});
  ASSERT_EQ(c.compose({&camera, &clip, 255, true, false}), true);
  // At opacity 255 a plain black clip would hide the camera. Seeing the camera's colour unchanged
  // means the black was treated as see-through.
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 5, 5), opaque({40, 80, 120}));  // black drops out
}

TEST_F(ComposerTest, TransitionBlendsTheOldPictureIntoTheNew) {
  auto& c = make(false);
  const std::vector<std::uint8_t> old_nv12(player::frame::kNv12Bytes, 200), old_bgra(kBgraBytes, 200);
  // The old picture is 200 in every byte, alpha included, and the fade is timed from the clock's
  // present reading.
  c.set_transition(player::transition::Running(400, player::transition::Kind::Fade, old_nv12, old_bgra, clock->now()));
  clock->sleep_for(200ms, {});  // halfway: e = 0.5
  const auto camera = solid(1080, 1920, {0, 0, 0});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  // The alpha is blended along with the colours: (200 + 255) / 2 = 227.5, cut to 227.
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 0, 0), (std::array<std::uint8_t, 4>{100, 100, 100, 227}));
  EXPECT_EQ(c.nv12()[0], (200 + 16) / 2);
  EXPECT_TRUE(c.transition_running());
  // This reaches the full 400 ms. The frame made at that moment is already the new picture alone,
  // and the transition is over once it is made.
  clock->sleep_for(200ms, {});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_FALSE(c.transition_running());
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 0, 0), opaque({0, 0, 0}));
}

// The transition's progress is the player's clock: it moves only when the held
// clock does, and a step in which the time stands still keeps the blend where it is.
TEST_F(ComposerTest, TransitionFollowsTheHeldClock) {
  auto& c = make(false);
  const std::vector<std::uint8_t> old_nv12(player::frame::kNv12Bytes, 200), old_bgra(kBgraBytes, 200);
  c.set_transition(player::transition::Running(400, player::transition::Kind::Fade, old_nv12, old_bgra, clock->now()));
  const auto camera = solid(1080, 1920, {0, 0, 0});
  struct Row {
    std::chrono::milliseconds step;
    bool clock_held;
    std::uint8_t luma;  // the old 200 eased towards the camera's black (16)
    bool running;
  };
  // The values follow the smoothstep curve 3t² - 2t³. After 100 of 400 ms, t = 0.25 gives 0.15625,
  // and 200 - 184 * 0.15625 = 171.25, stored as 171. At 300 ms the share is 0.84375, giving 44.75
  // and so 44.
  for (const Row& row : {Row{0ms, false, 200, true}, Row{100ms, false, 171, true}, Row{100ms, false, 108, true},
                         Row{100ms, true, 108, true}, Row{100ms, false, 44, true}, Row{100ms, false, 16, false}}) {
    // A held row skips the sleep, so its 100 ms do not count; the other rows add up to exactly 400
    // ms, where the transition ends.
    if (!row.clock_held) (void)clock->sleep_for(row.step, {});
    ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
    EXPECT_EQ(c.nv12()[0], row.luma) << "after " << row.step.count() << " ms, held " << row.clock_held;
    EXPECT_EQ(c.transition_running(), row.running) << "luma " << int{row.luma};
  }
}

// A source added to the list: what it reports and how its failures end a frame.
struct ScriptedSource final : compose::Source {
  bool alone = false;
  // Borrowed: the picture must outlive the frames the source is drawn in. With null the source
  // adds no layer but still counts its draws.
  const vcam_core::DecodedFrame* picture = nullptr;  // covering the frame on the processor
  bool gpu_cover = false;  // the picture covers the frame on the GPU too
  std::optional<std::string> tick_error, draw_error;
  int ticks = 0, gpu_draws = 0, cpu_draws = 0, ends = 0;

  bool shows_alone() const override { return alone; }
  std::expected<void, std::string> tick(compose::Frame&) override {
    // Counted before the error is returned, so a failing tick shows up in the count as well.
    ++ticks;
    if (tick_error) return std::unexpected(*tick_error);
    return {};
  }
  std::expected<void, std::string> draw_gpu(compose::GpuLayers& target) override {
    if (picture && gpu_cover) target.add({compose::BgraView{picture->data, picture->width, picture->height}, {}});
    return draw(gpu_draws);
  }
  std::expected<void, std::string> draw_cpu(compose::CpuLayers& target) override {
    if (picture) target.add(player::frame::Layer::cover_of(*picture, 255, player::frame::ClipKey::None));
    return draw(cpu_draws);
  }
  void end_frame() override { ++ends; }

 private:
  // Shared by both paths; the caller passes the counter of its own path. The picture has already
  // been added when an error is returned here.
  std::expected<void, std::string> draw(int& count) {
    ++count;
    if (draw_error) return std::unexpected(*draw_error);
    return {};
  }
};

TEST_F(ComposerTest, AnAddedSourceIsTickedDrawnAndLetGoOnEitherPath) {
  const auto camera = solid(1080, 1920, {0, 0, 255});
  // A draw error from an added source becomes the error of the frame: in the failing GPU row the
  // processor draw count stays 0, so there is no second attempt on the other path, unlike a
  // failing scene draw.
  struct Case {
    const char* name;
    bool with_gpu;
    std::optional<std::string> tick_error, draw_error;
    std::optional<std::string> error;  // of the frame
    int gpu_draws, cpu_draws;
  } cases[] = {
      {"GPU", true, {}, {}, {}, 1, 0},
      {"processor", false, {}, {}, {}, 0, 1},
      {"tick fails", true, "no picture yet", {}, "no picture yet", 0, 0},
      {"GPU draw fails", true, {}, "upload failed", "upload failed", 1, 0},
      {"processor draw fails", false, {}, "bad picture", "bad picture", 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto& c = make(k.with_gpu);
    auto source = std::make_shared<ScriptedSource>();
    source->tick_error = k.tick_error;
    source->draw_error = k.draw_error;
    c.insert_source(c.sources().size(), source);
    auto made = c.compose({&camera, nullptr, 255, true, false});
    if (k.error)
      EXPECT_EQ(made, std::unexpected(*k.error));
    else
      EXPECT_EQ(made, true);
    EXPECT_EQ(source->ticks, 1);
    EXPECT_EQ(source->gpu_draws, k.gpu_draws);
    EXPECT_EQ(source->cpu_draws, k.cpu_draws);
    // A lower bound, as the source must be let go on every way out but may be told so more than
    // once.
    EXPECT_GE(source->ends, 1);
    // Whatever way the frame ended, the overlay slot is not left locked.
    std::unique_lock overlay(studio->overlay()->mutex, std::try_to_lock);
    EXPECT_TRUE(overlay.owns_lock());
  }
}

TEST_F(ComposerTest, ASourceThatShowsAloneMakesAFrameWithoutCameraOrClip) {
  auto& c = make(false);
  const auto picture = solid(1080, 1920, {0, 255, 0});
  auto source = std::make_shared<ScriptedSource>();
  source->picture = &picture;
  c.insert_source(c.sources().size(), source);
  // A source that has a picture but does not claim to show alone gives no reason for a frame, so
  // it is not even ticked.
  EXPECT_EQ(c.compose({nullptr, nullptr, 255, true, false}), false);
  EXPECT_EQ(source->ticks, 0);
  EXPECT_TRUE(c.bgra().empty());
  source->alone = true;
  const auto made = c.compose({nullptr, nullptr, 255, true, false});
  ASSERT_TRUE(made) << made.error();
  ASSERT_TRUE(*made);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 540, 960), opaque({0, 255, 0}));
}

TEST_F(ComposerTest, LayersTheGpuFramePlanDoesNotDrawAreMadeOnTheProcessorForThatFrameOnly) {
  const auto camera = solid(1080, 1920, {0, 0, 255}), clip = solid(1080, 1920, {255, 0, 0}),
             picture = solid(1080, 1920, {0, 255, 0});
  struct Case {
    const char* name;
    // Selects the insert position: index 0 draws before the studio's own sources and so underneath
    // them, the end of the list draws on top.
    bool first;  // the source's cover goes under the studio's layers
    const vcam_core::DecodedFrame* clip;
    std::array<std::uint8_t, 4> shown;
    bool drawn_without_clip;  // the cover alone over the camera goes in the clip's place
  } cases[] = {
      {"a second cover over the clip's", false, &clip, opaque({0, 255, 0}), true},
      {"a cover under the camera's place", true, nullptr, opaque({0, 0, 255}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    lines.clear();
    *gpu = {};
    auto& c = make(true);
    auto source = std::make_shared<ScriptedSource>();
    source->picture = &picture;
    source->gpu_cover = true;
    c.insert_source(k.first ? 0 : c.sources().size(), source);
    // Two frames, so that the single log line below shows the message is not repeated while the
    // reason lasts.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(c.compose({&camera, k.clip, 255, true, false}), true);
      EXPECT_FALSE(c.gpu_frame_drawn());
      EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 10, 10), k.shown);
    }
    // The layers are turned down before the compositor is asked to compose, so this is not a GPU
    // failure and does not switch the GPU off.
    EXPECT_EQ(gpu->composes, 0);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "the GPU frame plan does not draw this frame's layers, making it on the processor"});
    // The compositor is kept for the next frame.
    ASSERT_EQ(c.compose({&camera, nullptr, 255, true, false}), true);
    // Without the clip, the cover added last can take the clip's place and the GPU draws the frame
    // at opacity 1. A cover under the camera still has no place in the plan, so that case stays on
    // the processor.
    EXPECT_EQ(c.gpu_frame_drawn(), k.drawn_without_clip);
    EXPECT_EQ(gpu->composes, k.drawn_without_clip ? 1 : 0);
    EXPECT_EQ(gpu->clip_alpha, k.drawn_without_clip ? std::optional(1.0f) : std::nullopt);
  }
  // One compositor for each of the two make() calls: falling back for a frame did not cause a new
  // one to be made.
  EXPECT_EQ(gpus_made, 2);
}

}  // namespace
