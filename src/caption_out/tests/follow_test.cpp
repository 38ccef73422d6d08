// Following runs driven by hand: the view, the end of a run and the one log
// line per run.
#include "caption_out/follow.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "host_fixture.hpp"
#include "test_run.hpp"
#include "test_support/log_lines.hpp"

namespace caption_out::testing {
namespace {

using live_captions::EndKind;
using live_captions::Status;
using test_support::eventually;

// Gives each test a log capture next to the host's output and events. Follows work on the
// runtime's threads, so tests poll with eventually before they check results.
class FollowTest : public HostTest {
 protected:
  // Says whether paint filled the buffer, as 1 or 0; it does not count words. Without an open view
  // paint leaves an empty buffer empty.
  std::size_t spoken() {
    std::vector<std::uint8_t> frame;
    output.paint(frame, kWidth, kHeight, wall_us());
    return frame.empty() ? 0 : 1;
  }
  test_support::LogLines log;
};

TEST_F(FollowTest, WordsReachTheViewAndARunThatEndsByItselfIsHiddenShutDownLoggedAndTold) {
  TestRun run(runtime.executor());
  follow(host(), 7, run.take());
  EXPECT_TRUE(output.on());
  // An open view counts as on at once, but it becomes visible only when there are words to draw.
  EXPECT_FALSE(output.visible(wall_us())) << "an empty view";
  run.say(3);
  ASSERT_TRUE(eventually([&] { return output.visible(wall_us()); }));

  run.ends->status.send(Status::live());
  run.ends->status.send(Status::retrying(500));
  run.say(4);
  ASSERT_TRUE(eventually([&] { return spoken() == 1; }));
  EXPECT_TRUE(output.on()) << "live and retrying go on";

  run.ends->status.send(Status::ended({EndKind::ServiceError, 402}));
  // The end is handled on another thread, so the checks below wait until the run is let go.
  ASSERT_TRUE(eventually([&] { return run.forgotten(); }));
  EXPECT_FALSE(output.on());
  // The follow has already taken the run out of the output, so a later stop would find none.
  EXPECT_FALSE(output.take_run());
  EXPECT_EQ(*run.stops, 1);
  EXPECT_EQ(log.take(), "live captions ended\n");
  EXPECT_EQ(events->take(),
            std::vector<std::string>{R"(captions://state {"translate":true,"language":"en","on":false,"lastBox":null})"});
}

// Covers two more ways to end: a source_ended status, and a captions value that closes with no
// status sent at all.
TEST_F(FollowTest, ASourceThatEndsOrAClosedRunEndsTheFollowToo) {
  TestRun ended_source(runtime.executor());
  follow(host(), 1, ended_source.take());
  ended_source.ends->status.send(Status::source_ended());
  ASSERT_TRUE(eventually([&] { return ended_source.forgotten(); }));

  TestRun dropped(runtime.executor());
  follow(host(), 2, dropped.take());
  dropped.ends->captions = base::make_watch(live_captions::CaptionState{}).first;  // closes the run's value
  ASSERT_TRUE(eventually([&] { return dropped.forgotten(); }));
  // The log was not taken in between, so it holds one line for each of the two runs.
  EXPECT_EQ(log.take(), "live captions ended\nlive captions ended\n");
  EXPECT_FALSE(output.on());
}

// A caption and a status sent together wake both of the follow's waits at
// once, on two of the runtime's threads: the one that ends the wait cancels
// the other while that other completes. Run many times under the sanitizers.
TEST_F(FollowTest, ACaptionAndAStatusArrivingTogetherEndTheWaitCleanly) {
  struct Views {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
  };
  // The callback shares ownership because the output belongs to the fixture and outlives this
  // test's locals; a captured reference would dangle.
  auto views = std::make_shared<Views>();
  output.on_view_change([views] {
    std::lock_guard lock(views->mutex);
    ++views->count;
    views->changed.notify_all();
  });
  TestRun run(runtime.executor());
  follow(host(), 8, run.take());
  constexpr std::size_t kRounds = 10'000;
  for (std::size_t round = 1; round <= kRounds; ++round) {
    // Both sends go out with no wait between them, which is what makes the two wakes overlap.
    run.say(1);
    run.ends->status.send(Status::live());
    // Round 1 waits for a count of 2, the opening and the first caption. The next pair is sent
    // only after this caption was shown, and a lost wake fails the test after ten seconds.
    std::unique_lock lock(views->mutex);
    // The view opened once, then changes once per caption shown.
    ASSERT_TRUE(views->changed.wait_for(lock, std::chrono::seconds(10), [&] { return views->count >= round + 1; }))
        << round;
  }
  run.ends->status.send(Status::ended({EndKind::Stopped, 0}));
  ASSERT_TRUE(eventually([&] { return run.forgotten(); }));
}

// The stop removes the run from the output before the follow sees the end. The follow then finds
// no run of its own, so it adds neither an ended line nor a second event, and the run is still
// stopped just once.
TEST_F(FollowTest, StopTakesTheRunFirstSoTheFollowLogsNothing) {
  TestRun run(runtime.executor());
  follow(host(), 3, run.take());
  run.say(2);
  ASSERT_TRUE(eventually([&] { return output.visible(wall_us()); }));
  // The local named run hides the fixture's run(), hence this->.
  const CaptionsState stopped = this->run(captions_stop(host()));
  EXPECT_FALSE(stopped.on);
  ASSERT_TRUE(eventually([&] { return run.forgotten(); }));
  EXPECT_EQ(*run.stops, 1);
  EXPECT_EQ(log.take(), "live captions stop\n");
  EXPECT_EQ(events->take().size(), 1u) << "the stop's event only";
}

TEST_F(FollowTest, StopWithoutARunLogsNothingAndStillTells) {
  const CaptionsState state = run(captions_stop(host()));
  EXPECT_EQ(text_of(state), R"({"translate":true,"language":"en","on":false,"lastBox":null})");
  EXPECT_EQ(log.take(), "");
  EXPECT_EQ(events->take(), std::vector<std::string>{"captions://state " + text_of(state)});
}

// Following run 5 replaces run 4 in the output and shuts it down. The first follow must then leave
// the new view, the log and the events alone.
TEST_F(FollowTest, ASecondRunShutsTheFirstDownWhoseFollowTouchesNothing) {
  TestRun first(runtime.executor());
  follow(host(), 4, first.take());
  first.say(2);
  ASSERT_TRUE(eventually([&] { return output.visible(wall_us()); }));

  TestRun second(runtime.executor());
  follow(host(), 5, second.take());
  ASSERT_TRUE(eventually([&] { return first.forgotten(); }));
  EXPECT_EQ(*first.stops, 1);
  EXPECT_TRUE(output.on()) << "the second run's view stays";
  EXPECT_FALSE(output.visible(wall_us())) << "and it is empty";
  first.say(3);  // too late to show
  second.say(1);
  ASSERT_TRUE(eventually([&] { return output.visible(wall_us()); }));
  EXPECT_EQ(log.take(), "");
  EXPECT_TRUE(events->take().empty());
  // Taking the run is the way to read its number, but it also empties the output's slot.
  auto current = output.take_run();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->number, 5u);
  // Puts the run back under the same number, so that the stop below has a run to find and log.
  output.swap_run({5, std::move(current->captions)});
  run(captions_stop(host()));
  EXPECT_EQ(log.take(), "live captions stop\n");
}

}  // namespace
}  // namespace caption_out::testing
