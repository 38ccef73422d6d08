// A scene made live as a user would meet it on the camera output: a saved
// scene with a picture of odd width, a GIF, a goal widget and the camera,
// opened from real files by the compose loop, composed with a real-size
// camera frame on the GPU compositor (lavapipe) and on the processor. Moving
// the picture in the saved scene moves it on the next frames without a new
// show, so without opening anything again.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <mutex>

#include "fakes.hpp"
#include "scene_src/testing/gif_bytes.hpp"
#include "player/scene/testing/scene_fakes.hpp"
#include "gpu/testing/software_driver.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "player_engine/loop/worker.hpp"
#include "player/scene/feed.hpp"
#include "scenes/scene.hpp"
#include "test_support/png_file.hpp"
#include "test_support/solid_pixels.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/held_clock.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using testing::FakeSink;
using testing::FakeSinkOptions;
using testing::SinkLog;
using player::scene::testing::item;

// Width of the output in pixels. `at` uses it to find a row, so it has to equal the width of the
// camera frame stored below.
constexpr std::uint32_t kW = 1080;

// Binary mode keeps the bytes as they are. The stream is a temporary, so the file is flushed and
// closed before the function returns and can be opened at once.
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// A red picture of odd width.
std::filesystem::path red_png(const std::filesystem::path& dir) {
  // A row is 333 × 3 = 999 bytes, which is no multiple of four, so code that assumes aligned rows
  // would skew the picture.
  std::vector<std::uint8_t> rows = test_support::solid_pixels(std::array<std::uint8_t, 3>{230, 20, 20}, 333 * 500);
  write_bytes(dir / "red.png", test_support::encode_png({333, 500, PNG_COLOR_TYPE_RGB, 8, std::move(rows)}));
  return dir / "red.png";
}

// Two green frames.
std::filesystem::path green_gif(const std::filesystem::path& dir) {
  namespace gif = scene_src::testing;
  // Every pixel of both images uses palette entry 0, the green one, so the check does not depend
  // on which of the two frames is showing.
  const std::vector<gif::Rgb> palette = {gif::Rgb{20, 220, 30}, gif::Rgb{0, 0, 0}, gif::Rgb{0, 0, 0}, gif::Rgb{0, 0, 0}};
  gif::GifFile file(65, 33, palette);
  for (int frame = 0; frame < 2; ++frame)
    file.control(10).image({.left = 0, .top = 0, .width = 65, .height = 33,
                            .data = gif::lzw_plain(gif::Bytes(65 * 33, 0), 2)});
  write_bytes(dir / "green.gif", file.bytes());
  return dir / "green.gif";
}

using Pixel = std::array<int, 3>;  // B, G, R

// For example (270, 384) starts at byte (384 × 1080 + 270) × 4 = 1,659,960. Nothing is checked
// here: the caller makes sure first that the buffer has its full size.
Pixel at(const std::vector<std::uint8_t>& bgra, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * kW + x) * 4;
  return {bgra[i], bgra[i + 1], bgra[i + 2]};
}

// Allows 40 levels per channel for scaling and blending. Any two of the colours tested differ by
// more than 80 in at least one channel, so no pixel can pass for two of them.
bool near(Pixel p, Pixel want) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(p[c] - want[c]) > 40) return false;
  return true;
}

// The parameter is true for the GPU compositor and false for the processor.
class SceneLoop : public ::testing::TestWithParam<bool> {};

// The compose loop runs inside the test, and the sink's callbacks drive it: the third push keeps a
// frame and moves the picture, the sixth keeps another and stops the loop. All checks on pixels
// come after the loop has ended.
TEST_P(SceneLoop, ASavedSceneIsOnTheOutputAndAMoveShowsOnTheNextFrames) {
  const bool on_gpu = GetParam();
  // Chosen before the compositor is made further down, so that the compositor comes up on the
  // software driver.
  if (on_gpu) gpu::testing::use_software_driver();
  test_support::TempDir dir;
  const auto scene_feed = std::make_shared<player::scene::LockedFeed>();
  player::scene::feed(*scene_feed, stagerules::event::Like{.count = 500}, dir.path());  // the goal counts likes against its 1000

  // Guards `saved`, which the sink callback edits and `find_scene` copies.
  std::mutex scene_mutex;
  auto saved = std::make_shared<scenes::Scene>();
  saved->id = "s1";
  // The full-size camera comes first and lies behind the others. The picture must stay at index 1,
  // because the push callback moves it by that index.
  saved->items = {
      item("cam", "camera", {0, 0, 1, 1}, R"({"host":true})"),
      item("pic", "image", {0.1, 0.1, 0.3, 0.2}, fmt::format(R"({{"path":"{}"}})", red_png(dir.path()).string())),
      item("anim", "gif", {0.6, 0.7, 0.3, 0.1}, fmt::format(R"({{"path":"{}"}})", green_gif(dir.path()).string())),
      item("goal", "goal", {0.05, 0.85, 0.9, 0.1}, R"({"target":1000})"),
  };
  std::atomic<std::uint64_t> scene_changes{1};

  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(base::Clock::Instant{} + 100s);
  auto ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  // The live source is "scene:s1", while `find_scene` compares against the bare id "s1" of the
  // saved scene.
  ASSERT_TRUE(ctl->change(true, {.rev = true, .apply_live = true, .save = false}, [](player::setup::Settings& s) {
    player::setup::sources::Source source;
    source.id = "scene:s1";
    s.sources.push_back(source);
    s.live = "scene:s1";
    return true;
  }));
  auto pool = std::make_shared<Pool>();
  auto camera = std::make_shared<LatestCamera>();
  pool->publish({{std::nullopt, camera}});
  vcam_core::DecodedFrame frame;
  frame.width = 1080, frame.height = 1920;
  frame.data = test_support::solid_pixels(std::array<std::uint8_t, 4>{200, 60, 30, 255}, std::size_t{frame.width} * frame.height);
  camera->store(frame, true);

  player::compose::ComposerOptions options;
  options.clock = clock;
  if (on_gpu) options.make_gpu = player::gpu_compose::make_compositor(gpu::testing::validating_instance());
  auto studio_composer = std::make_unique<StudioComposer>(std::move(options), player::compose::StudioSources{},
                                                          ComposerShares{.scene_feed = scene_feed});
  // Taken before the `unique_ptr` moves into the worker. The move hands over the pointer and
  // leaves the object where it is, so the reference holds as long as the worker keeps the
  // composer.
  StudioComposer& composer = *studio_composer;

  Neighbours neighbours;
  neighbours.scene_changes = [&] { return scene_changes.load(); };
  neighbours.find_scene = [&](const std::string& id) -> SceneRef {
    std::lock_guard lock(scene_mutex);
    // The copy is made under the lock, so the loop goes on reading its own scene while the saved
    // one is edited. An unknown id gives null.
    return id == saved->id ? std::make_shared<const scenes::Scene>(*saved) : nullptr;
  };

  auto log = std::make_shared<SinkLog>();
  std::stop_source stopping;
  std::vector<std::uint8_t> before, after;
  // The two show pointers are kept for comparing their addresses and are not followed.
  const player::compose::SceneShow* first_show = nullptr;
  const player::compose::SceneShow* last_show = nullptr;
  bool drawn_on_gpu = false;
  FakeSinkOptions sink;
  // Takes `log->mutex` itself, so the fake sink must not hold it during this call. Where both
  // locks are needed, the log's comes before the scene's.
  sink.on_push = [&](std::size_t count) {
    if (count == 3) {
      std::lock_guard lock(log->mutex);
      before = log->last_frame;
      first_show = composer.studio().scene();
      drawn_on_gpu = composer.gpu_frame_drawn();
      std::lock_guard scene_lock(scene_mutex);
      // The picture is 0.3 × 1080 = 324 pixels wide. It covers columns 108 to 432 before the move
      // and 540 to 864 after it, so the two places do not overlap.
      saved->items[1].x = 0.5;  // the page saves the picture moved to the right
      // Tells the loop that the scene has changed. Without a new number it would have no sign that
      // `find_scene` has something else to give.
      ++scene_changes;
    } else if (count == 6) {
      std::lock_guard lock(log->mutex);
      after = log->last_frame;
      last_show = composer.studio().scene();
      stopping.request_stop();
    }
  };
  // A way out if the frames never come: after 5,000 paced calls the loop is stopped, and the size
  // checks below fail where the test would otherwise hang.
  sink.on_paced = [&, ticks = 0]() mutable {
    if (++ticks > 5000) stopping.request_stop();
  };
  Worker worker(WorkerParts{
      .composer = std::move(studio_composer),
      .sink = std::make_unique<FakeSink>(log, std::move(sink)),
      .make_clips = {},
      .state_listener = {},
      .pool = pool,
      .state = std::make_shared<Locked<PlayerState>>(),
      .preview_text = std::make_shared<Locked<std::optional<std::string>>>(),
      .stop = stopping.get_token(),
      .ctl = ctl,
      .preview = std::make_shared<FrameSlot>(),
      .overlay = std::make_shared<OverlaySlot>(),
      .clock = clock,
      .neighbours = neighbours,
  });
  CmdChannel commands(kCommandCapacity);
  // Returns once a stop is requested, which the sink callbacks do, so `before` and `after` are
  // complete when they are read.
  worker.run(commands);

  // Must stay ahead of the pixel checks, since `at` reads without a range check. An empty buffer
  // here means that the third push never came.
  ASSERT_EQ(before.size(), std::size_t{kW} * 1920 * 4);
  EXPECT_EQ(drawn_on_gpu, on_gpu);
  ASSERT_EQ(after.size(), before.size());
  // In B, G, R order, so the picture's R, G, B value {230, 20, 20} reads {20, 20, 230} here. The
  // camera's bytes were BGRA already and keep their order.
  const Pixel red{20, 20, 230}, green{30, 220, 20}, blue{200, 60, 30}, orange{26, 122, 255};
  // The centre of the picture in its first place: 108 + 162 = 270 across and 192 + 192 = 384 down.
  // Column 702 is the same point after the move, 540 + 162.
  EXPECT_TRUE(near(at(before, 270, 384), red)) << "the picture";
  EXPECT_TRUE(near(at(before, 702, 384), blue));
  EXPECT_TRUE(near(at(before, 810, 1440), green)) << "the GIF";
  // The goal item starts at column 54, so this point lies 10 pixels inside its left edge, in the
  // half that 500 of 1,000 likes fill.
  EXPECT_TRUE(near(at(before, 64, 1785), orange)) << "the goal bar, half full";
  EXPECT_TRUE(near(at(before, 540, 1000), blue)) << "the camera behind";
  EXPECT_TRUE(near(at(after, 702, 384), red)) << "moved";
  EXPECT_TRUE(near(at(after, 270, 384), blue));
  EXPECT_TRUE(near(at(after, 810, 1440), green));
  // Needed before the comparison, because two null pointers would be equal as well.
  ASSERT_NE(first_show, nullptr);
  EXPECT_EQ(last_show, first_show) << "a move updates the show in place: nothing is opened again";
  // Each message left by the validation layers fails the test, even when all pixels are right.
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SceneLoop, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Gpu" : "Processor"; });

}  // namespace
}  // namespace player_engine
