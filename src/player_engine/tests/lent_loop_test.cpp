// The compose loop with the studio's Composer on the processor: frames drawn
// straight into the surfaces a sink lends reach it, the repeats, previews and
// JPEG previews as they do through bytes, at the same moments (held clock).
#include <gtest/gtest.h>

#include "fakes.hpp"
#include "player/frame/jpeg.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "player_engine/loop/worker.hpp"
#include "vcam_core/nv12.hpp"
#include "test_support/held_clock.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using testing::FakeSink;
using testing::FakeSinkOptions;
using testing::SinkLog;

using testing::kT0;
constexpr std::size_t kPushes = 40;  // past the JPEG preview's third interval

// An odd-width webcam-like picture that changes with `n`.
vcam_core::DecodedFrame camera_picture(std::uint8_t n) {
  vcam_core::DecodedFrame f;
  f.width = 1281, f.height = 719;
  f.data.resize(std::size_t{f.width} * f.height * 4);
  // A pixel a step (the loop runs unoptimised in the sanitizer build).
  std::uint8_t* pixel = f.data.data();
  for (std::size_t p = 0; p < std::size_t{f.width} * f.height; ++p, pixel += 4) {
    const auto blue = static_cast<std::uint8_t>(p * 3 + n * 17);
    pixel[0] = blue, pixel[1] = static_cast<std::uint8_t>(blue + 50), pixel[2] = static_cast<std::uint8_t>(blue + 100);
    pixel[3] = 255;
  }
  return f;
}

// What the page and the camera readers saw at each push.
struct Seen {
  std::vector<std::uint64_t> times;
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::optional<std::string>> jpegs;  // the JPEG preview text as it stood
  std::vector<SeqBytes> previews;
  int surface_pushes = 0;
};

Seen run_loop(bool lends) {
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0);
  auto ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  ctl->preview_shown.store(true);
  auto pool = std::make_shared<Pool>();
  auto camera = std::make_shared<LatestCamera>();
  pool->publish({{std::nullopt, camera}});
  camera->active.store(true);
  camera->store(camera_picture(0), true);

  player::compose::ComposerOptions options;
  options.clock = clock;
  auto log = std::make_shared<SinkLog>();
  auto preview = std::make_shared<FrameSlot>();
  auto jpeg = std::make_shared<Locked<std::optional<std::string>>>();
  std::stop_source stopping;
  Seen seen;
  FakeSinkOptions sink{.takes_surfaces = lends, .lends_pixels = lends};
  sink.clock = clock;
  sink.origin = kT0;
  sink.on_push = [&](std::size_t count) {
    {
      std::lock_guard lock(log->mutex);
      seen.frames.push_back(log->last_frame);
    }
    seen.jpegs.push_back(jpeg->get());
    seen.previews.push_back(preview->get());
    // A new picture every other frame: the frames between are repeats.
    if (count % 2 == 0) camera->store(camera_picture(static_cast<std::uint8_t>(count)), true);
    if (count == kPushes) stopping.request_stop();
  };
  sink.on_paced = [&, ticks = 0]() mutable {
    if (++ticks > 5000) stopping.request_stop();
  };
  Worker worker(WorkerParts{
      .composer = std::make_unique<StudioComposer>(std::move(options)),
      .sink = std::make_unique<FakeSink>(log, std::move(sink)),
      .make_clips = {},
      .state_listener = {},
      .pool = pool,
      .state = std::make_shared<Locked<PlayerState>>(),
      .preview_text = jpeg,
      .stop = stopping.get_token(),
      .ctl = ctl,
      .preview = preview,
      .overlay = std::make_shared<OverlaySlot>(),
      .clock = clock,
      .neighbours = {},
  });
  CmdChannel commands(kCommandCapacity);
  worker.run(commands);
  std::lock_guard lock(log->mutex);
  seen.times = log->pushes;
  seen.surface_pushes = log->surface_pushes;
  return seen;
}

TEST(LentLoop, ProcessorFramesInLentSurfacesReachTheSinkAndThePageAsBytesFramesDo) {
  const Seen bytes = run_loop(false), lent = run_loop(true);
  ASSERT_EQ(bytes.frames.size(), kPushes);
  ASSERT_EQ(lent.frames.size(), kPushes);
  EXPECT_EQ(bytes.surface_pushes, 0);
  // Every new picture went as a surface; the repeats between went as bytes.
  EXPECT_GE(lent.surface_pushes, static_cast<int>(kPushes / 2));
  EXPECT_LT(lent.surface_pushes, static_cast<int>(kPushes));
  EXPECT_EQ(lent.times, bytes.times);
  for (std::size_t i = 0; i < kPushes; ++i) {
    ASSERT_EQ(lent.frames[i].size(), std::size_t{1080} * 1920 * 4) << i;
    EXPECT_TRUE(lent.frames[i] == bytes.frames[i]) << "frame " << i;
    EXPECT_EQ(lent.previews[i].seq, bytes.previews[i].seq) << i;
    EXPECT_TRUE(lent.previews[i].bytes == bytes.previews[i].bytes) << "preview " << i;
    EXPECT_EQ(lent.jpegs[i], bytes.jpegs[i]) << "JPEG preview " << i;
  }
  // A JPEG preview once 500 ms have passed (every 16th frame at 30 fps), each
  // of the NV12 form of the frame just pushed, as the page always got it.
  std::vector<std::size_t> made;
  for (std::size_t i = 1; i < kPushes; ++i) {
    if (lent.jpegs[i] == lent.jpegs[i - 1]) continue;
    made.push_back(i);
    std::vector<std::uint8_t> nv12;
    ASSERT_TRUE(vcam_core::bgra_to_nv12(lent.frames[i - 1], 1080, 1920, nv12));
    EXPECT_EQ(lent.jpegs[i], player::frame::preview_jpeg_base64(nv12, 1080, 1920, 4).value()) << "JPEG preview " << i;
  }
  ASSERT_GE(made.size(), 2u);
  for (std::size_t k = 1; k < made.size(); ++k) EXPECT_EQ(made[k] - made[k - 1], 16u) << k;
}

}  // namespace
}  // namespace player_engine
