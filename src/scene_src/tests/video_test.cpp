// The video input on a scripted decoder and a held clock: first picture,
// pacing, loops, lateness, the end, decoder failures and stopping; then real
// files through FFmpeg.
#include "scene_src/video.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "json/parse.hpp"
#include "scene_src/open.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/temp_dir.hpp"
#include "video_clip.hpp"

namespace scene_src::video {
namespace {

using namespace std::chrono_literals;
using Duration = base::Clock::Duration;
using vcam_core::DecodedFrame;

constexpr std::uint64_t kMs = 10'000;  // 100 ns units in a millisecond

// Waits for a condition in real time, up to a generous bound.
template <typename Pred>
bool eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct Script {
  std::vector<std::uint64_t> pts{};       // one frame each, in 100 ns units
  std::optional<std::size_t> fail_at{};   // the call of next_frame that fails
  std::optional<std::size_t> slow_at{};   // the call that takes `slow` of clock time
  Duration slow{};
  bool gated = false;                     // the first call waits for `open_gate`
  bool short_frames = false;              // BGRA frames with too few bytes
};

// What the decoder saw, shared with the test.
struct Log {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Instant> calls;  // clock time of each next_frame call
  int seeks = 0;
  int ends = 0;
  bool gate_open = false;

  void open_gate() {
    std::lock_guard lock(mutex);
    gate_open = true;
    changed.notify_all();
  }
  std::size_t call_count() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
  Instant call(std::size_t i) {
    std::lock_guard lock(mutex);
    return calls.at(i);
  }
};

class ScriptedDecoder final : public vcam_core::VideoDecoder {
 public:
  ScriptedDecoder(Script script, std::shared_ptr<Log> log, std::shared_ptr<base::Clock> clock)
      : script_(std::move(script)), log_(std::move(log)), clock_(std::move(clock)) {}

  std::pair<std::uint32_t, std::uint32_t> size() const override { return {4, 2}; }

  std::expected<std::optional<DecodedFrame>, std::string> next_frame() override {
    std::size_t call;
    {
      std::unique_lock lock(log_->mutex);
      call = log_->calls.size();
      log_->calls.push_back(clock_->now());
      if (script_.gated && call == 0) log_->changed.wait(lock, [&] { return log_->gate_open; });
    }
    if (script_.slow_at == call) clock_->sleep_for(script_.slow, {});
    if (script_.fail_at == call) return std::unexpected(std::string("decode failed: scripted"));
    if (next_ == script_.pts.size()) {
      std::lock_guard lock(log_->mutex);
      ++log_->ends;
      return std::nullopt;
    }
    DecodedFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pts = script_.pts[next_++];
    frame.data.assign(script_.short_frames ? 31 : 32, static_cast<std::uint8_t>(next_));
    return frame;
  }

  std::expected<void, std::string> seek(std::uint64_t position) override {
    EXPECT_EQ(position, 0u);
    std::lock_guard lock(log_->mutex);
    ++log_->seeks;
    next_ = 0;
    return {};
  }

 private:
  Script script_;
  std::shared_ptr<Log> log_;
  std::shared_ptr<base::Clock> clock_;
  std::size_t next_ = 0;
};

class VideoInputTest : public ::testing::Test {
 protected:
  std::unique_ptr<VideoInput> open(Script script, bool loop = true) {
    Options options;
    options.clock = clock_;
    options.open_decoder = [script, log = log_, clock = clock_](const std::string& path)
        -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
      EXPECT_EQ(path, "/clips/scripted.mp4");
      return std::make_unique<ScriptedDecoder>(script, log, clock);
    };
    auto input = VideoInput::open("/clips/scripted.mp4", loop, options);
    EXPECT_TRUE(input) << input.error();
    return input ? std::move(*input) : nullptr;
  }
  // Clock time from the start of the decode loop to the i-th next_frame call,
  // which comes right after the previous frame was published.
  Duration at(std::size_t i) { return log_->call(i) - t0_; }

  const Instant t0_ = Instant{} + 1000s;
  std::shared_ptr<base::Clock> clock_ = test_support::HeldClock::moving(t0_);
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
};

TEST_F(VideoInputTest, NothingBeforeTheFirstPictureThenSequenceOne) {
  auto input = open({.pts = {0, 40 * kMs}, .gated = true}, false);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->size(), (std::pair<std::uint32_t, std::uint32_t>{4, 2}));
  EXPECT_FALSE(input->latest(Instant{}));
  log_->open_gate();
  ASSERT_TRUE(eventually([&] { return input->latest(Instant{}).has_value(); }));
  const auto view = input->latest(Instant{});
  EXPECT_GE(view->seq, 1u);
  EXPECT_EQ(view->w, 4u);
  EXPECT_EQ(view->stride, 16u);
  ASSERT_TRUE(eventually([&] { return input->latest(Instant{})->seq == 2; }));
  EXPECT_EQ(input->latest(Instant{})->pixels[0], 2);
}

TEST_F(VideoInputTest, ALoopStartsOneFrameDurationAfterTheLastFrame) {
  auto input = open({.pts = {0, 9920 * kMs, 9960 * kMs}});
  ASSERT_TRUE(eventually([&] { return log_->call_count() >= 6; }));
  EXPECT_EQ(at(1), 0ms);      // frame 0 published at once
  EXPECT_EQ(at(2), 9920ms);
  EXPECT_EQ(at(3), 9960ms);   // the end of the file
  EXPECT_EQ(at(5), 10000ms);  // frame 0 of the second round
  input.reset();
  EXPECT_GE(log_->seeks, 1);
}

TEST_F(VideoInputTest, ASingleFrameLoopsEvery33Point3333Ms) {
  auto input = open({.pts = {0}});
  // Calls: frame, end, frame, end, frame ...; each call after a frame comes
  // right after that frame was published.
  ASSERT_TRUE(eventually([&] { return log_->call_count() >= 8; }));
  EXPECT_EQ(at(1), 0ms);
  EXPECT_EQ(at(3), Duration(33'333'300));
  EXPECT_EQ(at(5), Duration(66'666'600));
  EXPECT_EQ(at(7), 100ms - Duration(100));
}

TEST_F(VideoInputTest, WithoutLoopingTheLastPictureStays) {
  auto input = open({.pts = {0, 40 * kMs}}, false);
  ASSERT_TRUE(eventually([&] { return log_->ends == 1 && input->latest(Instant{})->seq == 2; }));
  EXPECT_FALSE(input->gone());
  input.reset();  // joins the thread: nothing more can happen
  EXPECT_EQ(log_->seeks, 0);
  EXPECT_EQ(log_->ends, 1);
}

TEST_F(VideoInputTest, AVideoWithoutAUsablePictureNeverLoops) {
  auto input = open({.pts = {0, 40 * kMs}, .short_frames = true});
  ASSERT_TRUE(eventually([&] { return log_->ends == 1; }));
  EXPECT_FALSE(input->latest(Instant{}));
  input.reset();
  EXPECT_EQ(log_->seeks, 0);
  // Unusable frames are not waited for.
  EXPECT_EQ(at(2), 0ms);
}

TEST_F(VideoInputTest, ADecoderFailureMakesTheInputGoneAndKeepsItsPicture) {
  auto input = open({.pts = {0, 40 * kMs, 80 * kMs}, .fail_at = 2});
  ASSERT_TRUE(eventually([&] { return input->gone(); }));
  const auto view = input->latest(Instant{});
  ASSERT_TRUE(view);
  EXPECT_EQ(view->seq, 2u);
  EXPECT_EQ(view->pixels.size(), 32u);
}

TEST_F(VideoInputTest, LateFramesArePublishedAtOnceUntilOneSecondThenTheClockMoves) {
  std::vector<std::uint64_t> every_100ms;
  for (std::uint64_t i = 0; i < 30; ++i) every_100ms.push_back(i * 100 * kMs);
  {
    // Frame 1 takes 0.8 s to decode: frames 1 to 8 are due by then and go
    // out back to back; frame 9 waits for its time.
    auto input = open({.pts = every_100ms, .slow_at = 1, .slow = 800ms});
    ASSERT_TRUE(eventually([&] { return log_->call_count() >= 11; }));
    for (std::size_t call = 2; call <= 9; ++call) EXPECT_EQ(at(call), 800ms) << call;
    EXPECT_EQ(at(10), 900ms);
  }
  log_ = std::make_shared<Log>();
  clock_ = test_support::HeldClock::moving(t0_);
  {
    // 1.4 s late: frame 1 goes out at once and the clock is re-based on it.
    auto input = open({.pts = every_100ms, .slow_at = 1, .slow = 1500ms});
    ASSERT_TRUE(eventually([&] { return log_->call_count() >= 4; }));
    EXPECT_EQ(at(2), 1500ms);
    EXPECT_EQ(at(3), 1600ms);
  }
}

TEST_F(VideoInputTest, AnItemLoopsUnlessItsLoopPropertyIsFalse) {
  struct Case {
    const char* props;
    bool loops;
  } cases[] = {{R"({"path": "/clips/scripted.mp4"})", true},
               {R"({"path": "/clips/scripted.mp4", "loop": "no"})", true},
               {R"({"path": "/clips/scripted.mp4", "loop": 0})", true},
               {R"({"path": "/clips/scripted.mp4", "loop": true})", true},
               {R"({"path": "/clips/scripted.mp4", "loop": false})", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props);
    log_ = std::make_shared<Log>();
    Openers openers;
    openers.video.clock = clock_;
    openers.video.open_decoder = [log = log_, clock = clock_](const std::string&)
        -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
      return std::make_unique<ScriptedDecoder>(Script{.pts = {0}}, log, clock);
    };
    auto input = open_input("video", *json::parse(c.props), openers);
    ASSERT_TRUE(input) << input.error();
    // One frame, then the end: a looping input seeks back, another stops.
    ASSERT_TRUE(eventually([&] { return log_->call_count() >= 2; }));
    input->reset();
    EXPECT_EQ(log_->seeks > 0, c.loops);
  }
}

TEST(VideoInput, DroppingStopsTheThreadWithinOneShortSleep) {
  auto log = std::make_shared<Log>();
  Options options;  // the real clock
  options.open_decoder = [log](const std::string&) -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>,
                                                                      std::string> {
    return std::make_unique<ScriptedDecoder>(Script{.pts = {5'000 * kMs}}, log, base::system_clock());
  };
  auto input = VideoInput::open("a.mp4", true, options);
  ASSERT_TRUE(input);
  ASSERT_TRUE(eventually([&] { return log->call_count() == 1; }));  // waiting for a frame due in 5 s
  const auto before = std::chrono::steady_clock::now();
  input->reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);  // far from the 5 s
}

TEST(VideoInput, OpenFailuresComeFromTheThreadAndLeaveNoThread) {
  Options failing;
  failing.open_decoder = [](const std::string& path) -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>,
                                                                        std::string> {
    return std::unexpected("cannot open " + path + ": no video");
  };
  EXPECT_EQ(VideoInput::open("/clips/a.mp4", true, failing).error(), "cannot open /clips/a.mp4: no video");
  Options throwing;
  throwing.open_decoder = [](const std::string&) -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>,
                                                                    std::string> {
    throw std::runtime_error("the decoder library fell over");
  };
  EXPECT_EQ(VideoInput::open("/clips/a.mp4", true, throwing).error(), kCannotPlay);
}

class VideoFiles : public ::testing::Test {
 protected:
  test_support::TempDir dir_;
};

TEST_F(VideoFiles, RealClipsThroughFfmpegIncludingCutAndHostileFiles) {
  const auto portrait = dir_ / "portrait.mp4", odd = dir_ / "odd.mp4";
  ASSERT_TRUE(test::make_clip(portrait, 1080, 1920, 1));
  ASSERT_TRUE(test::make_clip(odd, 1079, 1919, 0.5));

  auto missing = VideoInput::open((dir_ / "none.mp4").string(), true);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot open " + (dir_ / "none.mp4").string())) << missing.error();
  std::ofstream(dir_ / "noise.mp4") << std::string(5000, '\x5a');
  EXPECT_FALSE(VideoInput::open((dir_ / "noise.mp4").string(), true));

  // Paced on a held clock, so that a round takes no real time.
  Options options;
  options.clock = test_support::HeldClock::moving();
  struct Case {
    std::filesystem::path path;
    std::uint32_t w, h;
    std::uint64_t frames;
  } cases[] = {{portrait, 1080, 1920, 30}, {odd, 1079, 1919, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    auto input = VideoInput::open(c.path.string(), true, options);
    ASSERT_TRUE(input) << input.error();
    EXPECT_EQ((*input)->size(), (std::pair<std::uint32_t, std::uint32_t>{c.w, c.h}));
    // A sequence past the number of frames means it looped.
    ASSERT_TRUE(eventually([&] {
      const auto view = (*input)->latest(Instant{});
      return view && view->seq > c.frames + 1;
    }));
    const auto view = (*input)->latest(Instant{});
    EXPECT_EQ(view->w, c.w);
    EXPECT_EQ(view->stride, c.w * 4);
    ASSERT_EQ(view->pixels.size(), std::size_t{c.w} * c.h * 4);
    const std::uint8_t* left = view->pixels.data() + (std::size_t{c.h / 2} * c.w + 10) * 4;
    EXPECT_NEAR(left[0], 0xC0, 8);  // B
    EXPECT_NEAR(left[2], 0x30, 8);  // R
    EXPECT_FALSE((*input)->gone());
  }

  // The first half of the 1 s clip: its first frames play until the data
  // ends, then the input is gone or ended, never broken.
  const auto cut_path = dir_ / "cut.mp4";
  std::filesystem::copy_file(portrait, cut_path);
  std::filesystem::resize_file(cut_path, std::filesystem::file_size(portrait) / 2);
  auto cut = VideoInput::open(cut_path.string(), false, options);
  ASSERT_TRUE(cut) << cut.error();
  ASSERT_TRUE(eventually([&] { return (*cut)->latest(Instant{}).has_value(); }));
  EXPECT_EQ((*cut)->latest(Instant{})->pixels.size(), std::size_t{1080} * 1920 * 4);
}

}  // namespace
}  // namespace scene_src::video
