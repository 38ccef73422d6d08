// The worker's loop on a fake clock: idle outside podcast mode, a fresh
// switcher on entering it, every tick's shot handed over, and a stop that ends
// it; the object that owns its thread joins it when stopped and when it ends.
#include "podcast_voice/worker.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "test_support/held_clock.hpp"

namespace podcast_voice {
namespace {

using namespace std::chrono_literals;

struct Fake {
  bool podcast = false;
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  Levels levels;
  std::vector<scenes::Shot> shots;

  WorkerParts parts() {
    return {.podcast = [this] { return podcast; },
            .clock = clock,
            .host_live = [] { return true; },
            .seats = [] { return std::vector<Seat>{{1, true, true}}; },
            .levels = [this] { return levels; },
            .on_shot = [this](const scenes::Shot& s) { shots.push_back(s); }};
  }
};

TEST(Worker, IdlesOutsidePodcastAndStartsAfreshOnEnteringIt) {
  Fake fake;
  SwitchLoop loop(fake.parts());
  EXPECT_EQ(loop.step(), 250ms);
  EXPECT_TRUE(fake.shots.empty());

  fake.podcast = true;
  fake.levels = {{"guest:1", 0.8f}};
  fake.clock->advance(10s);
  for (int tick = 0; tick <= 10; ++tick, fake.clock->advance(50ms)) EXPECT_EQ(loop.step(), 50ms);
  ASSERT_FALSE(fake.shots.empty());
  EXPECT_EQ(fake.shots.front(), scenes::Shot(scenes::Grid{{"", "phone2"}}));
  EXPECT_EQ(fake.shots.back(), scenes::Shot(scenes::Speaker{"phone2", {""}}));

  // Leaving podcast forgets the speaker: back in podcast, the group shot first.
  fake.podcast = false;
  EXPECT_EQ(loop.step(), 250ms);
  fake.podcast = true;
  fake.levels = {};
  fake.shots.clear();
  EXPECT_EQ(loop.step(), 50ms);
  EXPECT_EQ(fake.shots.back(), scenes::Shot(scenes::Grid{{"", "phone2"}}));
}

TEST(Worker, RunSleepsOnTheClockBetweenStepsUntilStopped) {
  Fake fake;
  SwitchLoop loop(fake.parts());
  std::jthread worker([&loop](std::stop_token stop) { loop.run(stop); });
  for (int idle = 0; idle < 2; ++idle) {
    const auto before = fake.clock->now();
    ASSERT_TRUE(fake.clock->step());
    EXPECT_EQ(fake.clock->now() - before, 250ms);
  }
  // The stop ends the sleep it finds.
  worker.request_stop();
  worker.join();
}

TEST(Worker, StopJoinsTheThreadAndALaterStartRunsAnew) {
  Fake fake;
  fake.podcast = true;
  Worker worker;
  worker.start(fake.parts());
  ASSERT_TRUE(fake.clock->wait_sleeping());
  worker.stop();
  EXPECT_EQ(fake.shots.size(), 1u) << "the first tick's, before its sleep";
  worker.stop();  // nothing runs: nothing to do

  const auto mark = fake.clock->sleeps_begun();
  worker.start(fake.parts());
  ASSERT_TRUE(fake.clock->wait_sleeping_after(mark));
  EXPECT_EQ(fake.shots.size(), 2u);
}

TEST(Worker, ItsEndStopsAndJoinsARunningThread) {
  Fake fake;
  fake.podcast = true;
  auto worker = std::make_unique<Worker>();
  worker->start(fake.parts());
  ASSERT_TRUE(fake.clock->wait_sleeping());
  // Without the join the process would end here, or the loop would run on
  // into `fake` after it went.
  worker.reset();
  EXPECT_EQ(fake.shots.size(), 1u);
}

}  // namespace
}  // namespace podcast_voice
