/*
 * Runs real video threads against a scripted decoder and checks pacing, delivery, stopping and the
 * logged errors. The test and the decoder share a DecoderState: the test grants frames through it,
 * and the decoder counts the calls made to it. Because the thread delivers a frame before it asks
 * for the next one, a count of n + 1 within the first pass shows that n frames have been
 * delivered. A held clock stands in for real time except in the test of a long wait.
 */
#include "player/fxvideo/video.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player::fxvideo {
namespace {

using namespace std::chrono_literals;

const base::Clock::Instant kT0 = base::Clock::Instant{} + 100s;

// Polls each millisecond on the real clock, whatever clock the video uses, and gives false at the
// limit so that a stuck thread fails the test rather than hanging it.
template <typename F>
bool eventually(F done, std::chrono::seconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What the fake decoder tells the test, and how far the test lets it go.
struct DecoderState {
  std::mutex mutex;
  std::condition_variable changed;
  int allowed = 1'000'000;  // frames the decoder may still hand out
  int asked = 0;            // calls of next_frame so far
  // Set by the decoder's destructor; run owns the decoder, so this shows that run has come to its
  // end.
  bool dropped = false;

  void allow(int frames) {
    std::lock_guard lock(mutex);
    allowed += frames;
    changed.notify_all();
  }
  int asked_now() {
    std::lock_guard lock(mutex);
    return asked;
  }
};

struct Script {
  std::vector<std::uint64_t> pts;
  // Counted from 0 and across rewinds: 1 makes the second call fail.
  std::optional<int> fail_at{};  // this call of next_frame fails with "decode failed: boom"
  bool seek_fails = false;
};

// Plays the script's times as 1 x 1 frames, rewinding on seek; waits while
// the test has not allowed the next frame.
class FakeDecoder final : public vcam_core::VideoDecoder {
 public:
  FakeDecoder(Script script, std::shared_ptr<DecoderState> state) : script_(std::move(script)), state_(std::move(state)) {}
  ~FakeDecoder() override {
    std::lock_guard lock(state_->mutex);
    state_->dropped = true;
  }
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {1, 1}; }
  std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame() override {
    std::unique_lock lock(state_->mutex);
    // Counted before the wait below, so the test can see that the thread has come back for another
    // frame even while it is held here.
    const int call = state_->asked++;
    state_->changed.notify_all();
    if (script_.fail_at == call) return std::unexpected(std::string("decode failed: boom"));
    // The end of the pass is reported without using up an allowed frame.
    if (next_ >= script_.pts.size()) return std::nullopt;
    state_->changed.wait(lock, [&] { return state_->allowed > 0; });
    --state_->allowed;
    vcam_core::DecodedFrame frame;
    frame.width = frame.height = 1;
    frame.data.assign(4, static_cast<std::uint8_t>(next_));
    frame.pts = script_.pts[next_++];
    return frame;
  }
  std::expected<void, std::string> seek(std::uint64_t) override {
    if (script_.seek_fails) return std::unexpected(std::string("seek failed: gone"));
    next_ = 0;
    return {};
  }

 private:
  Script script_;
  std::shared_ptr<DecoderState> state_;
  std::size_t next_ = 0;
};

Opener fake_opener(Script script, std::shared_ptr<DecoderState> state) {
  return [script = std::move(script), state = std::move(state)](const std::filesystem::path&)
             -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
    return std::make_unique<FakeDecoder>(script, state);
  };
}

// A video on its own thread keeper, so that a test can wait for its thread.
struct Play : ::testing::Test {
  base::ThreadKeeper keeper;
  std::shared_ptr<DecoderState> state = std::make_shared<DecoderState>();

  Video start(Script script, std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0)) {
    return Video::start("fx/clip.mp4", fake_opener(std::move(script), state), {clock, &keeper});
  }
  // Drops the video and lets its thread run to its end.
  void finish(Video& video) {
    { Video gone = std::move(video); }
    // Wakes a decoder waiting for its allowance; the thread looks at the stop request only after
    // next_frame has returned.
    state->allow(1'000'000);
    keeper.join_all();
  }
  // Videos local to the test body are gone by now and have asked their threads to stop; the
  // allowance frees any decoder still waiting.
  void TearDown() override {
    state->allow(1'000'000);
    keeper.join_all();
  }
};

struct Delivery {
  std::uint64_t pts;
  base::Clock::Duration at;  // after the start
};

TEST_F(Play, PacesFramesByTheirTimesAndEachPassStartsASixtiethAfterTheLastFrame) {
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0);
  std::mutex mutex;
  std::vector<Delivery> seen;
  {
    Video video = start({.pts = {0, 333'333, 666'666}}, clock);
    video.set_sink([&](const Frame& frame) {
      std::lock_guard lock(mutex);
      seen.push_back({frame.pts, clock->now() - kT0});
      return true;
    });
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(mutex);
      // Nine frames span at least two rewinds, whichever frame the sink sees first.
      return seen.size() >= 9;
    }));
  }
  // Once the thread has ended, seen can be read without the mutex.
  keeper.join_all();
  // Pass k plays each frame at (k x 833,333 + pts) x 100 ns: 33.3 ms apart,
  // and every frame 83.3 ms after the same frame of the pass before.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // The clock counts nanoseconds and the frame times count steps of 100 ns.
    const auto ticks = static_cast<std::uint64_t>(seen[i].at.count() / 100);
    EXPECT_EQ(seen[i].at.count() % 100, 0);
    // A pass lasts 666,666 + 166,667 = 833,333 ticks. The first frame of the second pass is due at
    // 833,333 with pts 0, which leaves no remainder. Working from the remainder allows for frames
    // that went by before the sink was installed.
    EXPECT_EQ((ticks - seen[i].pts) % 833'333, 0u);
    if (i + 3 < seen.size()) {
      EXPECT_EQ(seen[i + 3].pts, seen[i].pts);
      EXPECT_EQ(seen[i + 3].at - seen[i].at, 83'333'300ns);
    }
    // Skips the pair across a rewind, where pts falls from 666,666 to 0 and the gap is the shorter
    // 166,667 ticks.
    if (i + 1 < seen.size() && seen[i + 1].pts > seen[i].pts) {
      EXPECT_EQ(seen[i + 1].at - seen[i].at, 33'333'300ns);
    }
  }
}

TEST_F(Play, TakeNewGivesEachStoredFrameOnceAndOnlyTheNewest) {
  state->allowed = 1;
  Video video = start({.pts = {0, 10, 20, 30}});
  std::optional<Frame> first;
  ASSERT_TRUE(eventually([&] { return (first = video.take_new()).has_value(); }));
  EXPECT_EQ(first->pts, 0u);
  ASSERT_TRUE(eventually([&] { return state->asked_now() == 2; }));  // waiting for the next frame
  EXPECT_EQ(video.take_new(), std::nullopt);

  state->allow(2);
  // The fourth call means that the frames at 10 and 20 have both been stored and that the decoder
  // is held before the one at 30.
  ASSERT_TRUE(eventually([&] { return state->asked_now() == 4; }));
  const auto newest = video.take_new();
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->pts, 20u);  // the frame at 10 was replaced unseen
  EXPECT_EQ(video.take_new(), std::nullopt);
}

TEST_F(Play, ASinkThatTakesFramesLeavesNothingAndOneThatRefusesLeavesEveryFrame) {
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes);
    state = std::make_shared<DecoderState>();
    // Holds back the first frame until the sink is installed, so the sink sees them all.
    state->allowed = 0;
    Video video = start({.pts = {0, 10, 20}});
    std::atomic<int> calls = 0;
    video.set_sink([&](const Frame&) {
      ++calls;
      return takes;
    });
    for (const std::uint64_t pts : {0u, 10u}) {
      state->allow(1);
      ASSERT_TRUE(eventually([&] { return calls.load() == static_cast<int>(pts / 10 + 1); }));
      // The call count rises inside the sink, before a refused frame reaches the slot. Waiting for
      // the next next_frame call makes sure that the frame has been stored: for pts 0 that is call
      // 2, for pts 10 call 3.
      ASSERT_TRUE(eventually([&] { return state->asked_now() == static_cast<int>(pts / 10 + 2); }));
      const auto frame = video.take_new();
      EXPECT_EQ(frame.has_value(), !takes);
      if (frame) {
        EXPECT_EQ(frame->pts, pts);
      }
    }
    // Joins the thread while calls, which the sink refers to, still exists.
    finish(video);
  }
}

TEST_F(Play, DroppingTheVideoDuringALongWaitDeliversThatFrameAndEnds) {
  std::atomic<int> delivered = 0;
  {
    Video video = start({.pts = {0, 1'000'000'000}}, base::system_clock());  // the second frame 100 s later
    video.set_sink([&](const Frame&) {
      ++delivered;
      return true;
    });
    ASSERT_TRUE(eventually([&] { return state->asked_now() == 2; }));
  }
  // The limit of 10 s is far below the 100 s wait, so this passes only if dropping the video cuts
  // the wait short.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(state->mutex);
    return state->dropped;
  }));
  // The second frame still reaches the sink after the stop, because run delivers once its wait
  // returns and looks at the request afterwards.
  EXPECT_GE(delivered.load(), 1);
  EXPECT_LE(delivered.load(), 2);  // the first may have gone before the sink was there
  keeper.join_all();
  EXPECT_EQ(keeper.unjoined(), 0u);
}

TEST_F(Play, AVideoThatStopsWritesWhyAndTheFrameLeftStaysTakeable) {
  struct Case {
    const char* what;
    Script script;
    const char* line;
    bool leaves_frame;
  };
  const Case cases[] = {
      {"no frames at all", {.pts = {}}, "room effects: fx/clip.mp4 stopped: no frames\n", false},
      {"decode error", {.pts = {0, 10}, .fail_at = 1}, "room effects: fx/clip.mp4 stopped: decode failed: boom\n",
       true},
      {"seek error", {.pts = {0}, .seek_fails = true}, "room effects: fx/clip.mp4 stopped: seek failed: gone\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state = std::make_shared<DecoderState>();
    // Capturing starts before the thread does, so its line cannot be missed.
    test_support::capture_log();
    Video video = start(c.script);
    keeper.join_all();
    EXPECT_EQ(test_support::captured_log(), c.line);
    // The Video shares the slot with its thread, so a frame stored before the error can still be
    // taken after the thread has ended.
    EXPECT_EQ(video.take_new().has_value(), c.leaves_frame);
  }
}

TEST_F(Play, AFileThatDoesNotOpenEndsTheThreadWithTheOpenersError) {
  test_support::capture_log();
  Video video = Video::start(
      "fx/missing.mp4",
      [](const std::filesystem::path& path) -> std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> {
        return std::unexpected("cannot open " + path.string() + ": No such file or directory");
      },
      {test_support::HeldClock::moving(kT0), &keeper});
  keeper.join_all();
  EXPECT_EQ(test_support::captured_log(),
            "room effects: fx/missing.mp4 stopped: cannot open fx/missing.mp4: No such file or directory\n");
  EXPECT_EQ(video.take_new(), std::nullopt);
}

}  // namespace
}  // namespace player::fxvideo
