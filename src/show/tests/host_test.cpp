/*
 * Runs the show thread against a clock that the tests move by hand and checks what it hands out.
 * Events go through feed() into the host's channel. The next step takes them in, logs them if
 * there is a recorder, pushes them to the director, ticks it and passes the actions to the output.
 * Seen collects the actions and gifts under a lock, because they arrive on the show thread. The
 * usual order is to start, wait until the thread sleeps, feed, move the clock, then stop and
 * compare. The last test uses the real clock.
 */
#include "show/host.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/panic.hpp"
#include "test_support/eventually.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show {
namespace {

using namespace showdirector::types;
using showdirector::director::Director;
namespace action = showdirector::types::action;
namespace fs = std::filesystem;

// One call of the output: the show clock in microseconds and the actions taken at that moment.
struct Step {
  Time now = 0;
  std::vector<Action> actions;
};

// What the show thread handed out: the steps and the gifts the cards heard.
class Seen {
 public:
  void step(Time now, std::vector<Action> actions) {
    std::lock_guard lock(mutex_);
    // The vector is moved in while the lock is held, and the waiter is woken only after the step
    // has been stored.
    steps_.push_back({now, std::move(actions)});
    changed_.notify_all();
  }
  void gift(std::string_view user, std::uint64_t total) {
    std::lock_guard lock(mutex_);
    gifts_.emplace_back(user, total);
  }
  std::vector<Time> times() {
    std::lock_guard lock(mutex_);
    std::vector<Time> times;
    for (const Step& step : steps_) times.push_back(step.now);
    return times;
  }
  std::vector<Step> steps() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can walk through it while the thread adds
    // more.
    return steps_;
  }
  std::vector<std::pair<std::string, std::uint64_t>> gifts() {
    std::lock_guard lock(mutex_);
    return gifts_;
  }
  // Waits (at most 10 s) until `count` steps ran.
  bool wait_steps(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate guards against wakeups without a new step and against steps that ran before
    // the wait. On a timeout the result is its last value, so too few steps give false.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return steps_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Step> steps_;
  std::vector<std::pair<std::string, std::uint64_t>> gifts_;
};

class Host : public ::testing::Test {
 protected:
  // The feed goes first, so no sender is left in it when the fixture is destroyed.
  void TearDown() override { set_feed(show_, std::nullopt); }

  // Both callbacks hold their own shared pointer to the record, so it stays alive as long as the
  // thread can call them.
  Core core(std::optional<record::Recorder> recorder = std::nullopt) {
    return Core{Director{}, std::move(recorder), [seen = seen_](Time now, std::vector<Action> actions) {
                  seen->step(now, std::move(actions));
                },
                [seen = seen_](std::string_view user, std::uint64_t total) { seen->gift(user, total); }};
  }

  ShowHost start(Core core) {
    auto host = ShowHost::start(std::move(core), clock_);
    // A fatal assertion needs a function that returns void, so a failed start is thrown instead
    // and fails the test.
    if (!host) throw std::runtime_error(host.error());
    return std::move(*host);
  }

  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
  Feed show_;
  // Time stands still until a test moves it, which makes the step times exact.
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
};

TEST_F(Host, EveryStepTicksAndCallsTheOutput) {
  Core named = core();
  std::string thread;
  named.out = [seen = seen_, &thread](Time now, std::vector<Action> actions) {
    // Written by the show thread at time 0 and read by the test only after stop() has joined that
    // thread, so the string needs no lock.
    if (now == 0) thread = base::current_thread_name();
    seen->step(now, std::move(actions));
  };
  ShowHost host = start(std::move(named));
  // Once the thread sleeps, the step at time 0 is complete. Moving the clock earlier would race
  // with it.
  ASSERT_TRUE(clock_->wait_sleeping());
  ASSERT_TRUE(clock_->step());
  ASSERT_TRUE(clock_->step());
  host.stop();
  const std::vector<Step> steps = seen_->steps();
  ASSERT_EQ(seen_->times(), (std::vector<Time>{0, 16'667, 33'334}));
  for (const Step& step : steps) EXPECT_TRUE(step.actions.empty());
  EXPECT_EQ(thread, "show-director");
}

// Events carry the time of the step that takes them in, not the time they were fed. All four are
// therefore pushed at 40'000'000.
TEST_F(Host, QueuedEventsArePushedInOrderBeforeTheStepsTick) {
  ShowHost host = start(core());
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  // Fed between two steps; the next step comes at 40 s, when a random stinger is due.
  const std::vector<Event> fed = {event::CamAdd{{1, "desk", {Framing::Wide}}}, event::Beat{120, false, 0},
                                  event::Key{{DeckKey::Battle}}, event::Gift{"ann", "Rose", 1, 1}};
  for (const Event& event : fed) ASSERT_TRUE(feed(show_, event));
  clock_->advance(std::chrono::seconds(40));
  ASSERT_TRUE(clock_->wait_sleeping());
  host.stop();

  // A second director gets the same calls in the same order, so equal actions show that the thread
  // pushed all events first and ticked once afterwards.
  Director expected;
  for (const Event& event : fed) expected.push(event, 40'000'000);
  expected.tick(40'000'000);
  const std::vector<Step> steps = seen_->steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].now, 40'000'000u);
  EXPECT_EQ(steps[1].actions, expected.take_actions());
  EXPECT_EQ(steps[1].actions.front(), Action(action::Transition{1000, TransitionReason::WorldChange}))
      << "the battle's world change, not the tick's random stinger";
}

// The output at 33'334 uses up 50 ms, so the step due at 50'001 runs at 83'334. The one after it
// comes at 83'335, and from there the period of 16'667 applies again: 100'002, then 116'669.
TEST_F(Host, ALateStepMovesTheGrid) {
  Core slow = core();
  slow.out = [seen = seen_, clock = clock_](Time now, std::vector<Action> actions) {
    if (now == 33'334) clock->advance(std::chrono::milliseconds(50));
    seen->step(now, std::move(actions));
  };
  ShowHost host = start(std::move(slow));
  ASSERT_TRUE(clock_->wait_sleeping());
  // Five clock steps give seven times, because the first step runs at the start and the late one
  // needs no clock step.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(clock_->step());
  host.stop();
  // The late step runs at once, the next 1 µs after it; no missed step is made up.
  EXPECT_EQ(seen_->times(), (std::vector<Time>{0, 16'667, 33'334, 83'334, 83'335, 100'002, 116'669}));
}

TEST_F(Host, AStopRequestEndsTheSleepWithoutAStep) {
  ShowHost host = start(core());
  ASSERT_TRUE(clock_->wait_sleeping());
  ASSERT_TRUE(clock_->step());
  host.request_stop();  // wakes the sleeping thread, which ends before its next step
  host.stop();
  EXPECT_EQ(seen_->times(), (std::vector<Time>{0, 16'667}));
}

TEST_F(Host, FeedIsFalseOnceTheFeedIsRemovedEvenBeforeTheJoin) {
  ShowHost host = start(core());
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  EXPECT_TRUE(feed(show_, event::Drop{}));
  // Removing the feed is enough to refuse events, so callers are cut off before the thread is
  // joined.
  set_feed(show_, std::nullopt);
  EXPECT_FALSE(feed(show_, event::Drop{})) << "the thread is still alive";
  host.stop();
  EXPECT_FALSE(feed(show_, event::Drop{}));
}

// The sender is used directly and not through a Feed, so the refusal comes from the channel of the
// ended thread.
TEST_F(Host, FeedIsFalseOnceTheThreadEnded) {
  ShowHost host = start(core());
  const Sender sender = host.sender();
  ASSERT_TRUE(clock_->wait_sleeping());
  host.stop();
  EXPECT_FALSE(sender.send(event::Drop{}));
}

TEST_F(Host, APanicEndsTheShowThreadAlone) {
  // The hook is replaced so that the expected panic prints nothing. The earlier one is kept and
  // put back once the thread has been joined.
  auto quiet = base::set_panic_hook([](const base::PanicInfo&) {});
  Core failing = core();
  failing.out = [](Time now, std::vector<Action>) {
    // The step at time 0 must pass, or the thread would end before it could sleep and take an
    // event.
    if (now > 0) base::panic("show output failed");
  };
  ShowHost host = start(std::move(failing));
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  ASSERT_TRUE(feed(show_, event::Drop{}));
  ASSERT_TRUE(clock_->wake());
  // The thread ends without sleeping again; from then on feeds are refused.
  // Looked for with pauses: a feed at every turn kept the woken step taking
  // the events in, never reaching the output that panics, on a busy machine.
  EXPECT_TRUE(test_support::eventually([&] { return !feed(show_, event::Drop{}); }));
  host.stop();
  base::set_panic_hook(std::move(quiet));
}

// The total is coins times count, with 0 counted as 1: 5 x 0 gives 5 and 5 x 3 gives 15.
// 4'000'000'000 squared is 1.6e19, far beyond 32 bits but still below 2^64. The name arrives
// cleaned, and a like is not reported.
TEST_F(Host, CardsHearEachGiftWithTheCoinsOfTheWholeEvent) {
  ShowHost host = start(core());
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  ASSERT_TRUE(feed(show_, event::Gift{" ann ", "Rose", 5, 0}));
  ASSERT_TRUE(feed(show_, event::Gift{"bob", "Hat", 5, 3}));
  ASSERT_TRUE(feed(show_, event::Gift{"cat", "Lion", 4'000'000'000u, 4'000'000'000u}));
  ASSERT_TRUE(feed(show_, event::Like{"dan", 5}));
  ASSERT_TRUE(clock_->step());
  host.stop();
  using Heard = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(seen_->gifts(), (Heard{{"ann", 5}, {"bob", 15}, {"cat", 16'000'000'000'000'000'000u}}))
      << "a count of 0 counts as one gift; the product is 64-bit";
}

TEST_F(Host, ScriptedShowWithItsLog) {
  test_support::TempDir temp;
  auto recorder = record::Recorder::open(temp / "show/recordings", 1000);
  ASSERT_TRUE(recorder);
  // The path is copied now because the recorder is moved into the core on the next line.
  const fs::path log = recorder->path();
  ShowHost host = start(core(std::move(*recorder)));
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  ASSERT_TRUE(feed(show_, event::Gift{"ann", "Lion", 10'000, 1}));
  ASSERT_TRUE(feed(show_, event::Chat{"bob", "go\tann #1", false}));
  ASSERT_TRUE(clock_->step());
  // The finale waits eight beats (4 s at 120 beats per minute) for its turn.
  clock_->advance(std::chrono::seconds(4));
  ASSERT_TRUE(clock_->wait_sleeping());
  set_feed(show_, std::nullopt);
  host.stop();

  const std::vector<std::string> takeover_tags = {"mood:calm", "theme:fire", "color:orange", "tempo:slow",
                                                  "energy:takeover"};
  const std::vector<Step> steps = seen_->steps();
  ASSERT_EQ(steps.size(), 3u);
  // The gift's power comes out in the step that takes it in. Only the finale is held back.
  EXPECT_EQ(steps[1].actions, (std::vector<Action>{action::Power{"power", action::PowerGift{"Lion", 10'000}, 1}}));
  // 16'667 for the first clock step plus the 4'000'000 that the clock was moved.
  EXPECT_EQ(steps[2].now, 4'016'667u);
  EXPECT_EQ(steps[2].actions,
            (std::vector<Action>{action::Transition{1000, TransitionReason::WorldChange},
                                 action::World{takeover_tags, 0, Mood::Calm},
                                 action::Cue{false, CueLook::LongStrobe, 0},
                                 action::Video{"finale", "ann", {{"bob", "go ann _1"}}},
                                 action::Laser{"finale_fan"}, action::Cue{false, CueLook::StrobeBurst, 3},
                                 action::Card{"ann sent 1x Lion", "ann"}}));
  // The log has the step's time and the cleaned text, the same "go ann _1" that the finale video
  // shows. It is read after stop(), since lines are buffered until then.
  EXPECT_EQ(base::read_file(log), "16667 gift ann Lion 10000 1\n16667 chat bob 0 go ann _1\n");
}

TEST_F(Host, AFailingLogIsReportedOnceAndTheShowGoesOn) {
  test_support::TempDir temp;
  // /dev/full can be opened, but writing to it fails as on a full disk. The link has the name the
  // recorder picks for stamp 5, so opening succeeds and the error comes later.
  fs::create_symlink("/dev/full", temp / "5.showlog");
  auto recorder = record::Recorder::open(temp.path(), 5);
  ASSERT_TRUE(recorder);
  ShowHost host = start(core(std::move(*recorder)));
  set_feed(show_, host.sender());
  ASSERT_TRUE(clock_->wait_sleeping());
  test_support::capture_log();
  for (int round = 0; round < 2; ++round) {
    // Forty chats of 300 characters make over 12 KB per round, so the buffer has to go out while
    // the show is running.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(feed(show_, event::Chat{"ann", std::string(300, 'x'), false}));
    ASSERT_TRUE(feed(show_, event::Gift{"bob", "Hat", 100, 1}));
    clock_->advance(std::chrono::seconds(3));  // past the medium-gift cooldown
    ASSERT_TRUE(clock_->wait_sleeping());
  }
  host.stop();
  const std::string printed = test_support::captured_log();
  // Comparing the whole output proves that the second round added no further message.
  EXPECT_EQ(printed, "show recorder: cannot write " + (temp / "5.showlog").string() + ": No space left on device\n");
  std::size_t powers = 0;
  for (const Step& step : seen_->steps()) {
    for (const Action& a : step.actions) powers += std::holds_alternative<action::Power>(a);
  }
  EXPECT_EQ(powers, 2u) << "the director heard both gifts";
}

TEST_F(Host, RealClockStepsUntilStopped) {
  // Without a clock argument the host runs on real time, so only the spacing of the steps can be
  // checked, not exact values.
  auto host = ShowHost::start(core());
  ASSERT_TRUE(host) << host.error();
  ASSERT_TRUE(seen_->wait_steps(12));
  host->stop();
  const std::vector<Time> times = seen_->times();
  // A late step may be followed 1 µs later by one more, never by a burst.
  for (std::size_t i = 2; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 2], ShowHost::kPeriod + 1) << i;
}

}  // namespace
}  // namespace show
