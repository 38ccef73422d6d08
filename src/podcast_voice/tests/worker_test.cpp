// The worker's loop on a fake clock: idle outside podcast mode, a fresh
// switcher on entering it, every tick's shot handed over, and a stop that ends it.
#include "podcast_voice/worker.hpp"

#include <gtest/gtest.h>

namespace podcast_voice {
namespace {

using namespace std::chrono_literals;

struct Fake {
  bool podcast = false;
  std::uint64_t now = 0;
  Levels levels;
  std::vector<scenes::Shot> shots;
  std::vector<std::chrono::milliseconds> sleeps;

  WorkerParts parts() {
    return {.podcast = [this] { return podcast; },
            .now_ms = [this] { return now; },
            .sleep = [this](std::chrono::milliseconds d, std::stop_token) { sleeps.push_back(d); },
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
  for (fake.now = 10'000; fake.now <= 10'500; fake.now += 50) EXPECT_EQ(loop.step(), 50ms);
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

TEST(Worker, RunStopsWhenAskedAndSleepsBetweenSteps) {
  Fake fake;
  std::stop_source stop;
  WorkerParts parts = fake.parts();
  parts.sleep = [&](std::chrono::milliseconds d, std::stop_token) {
    fake.sleeps.push_back(d);
    if (fake.sleeps.size() == 3) stop.request_stop();
  };
  SwitchLoop loop(parts);
  loop.run(stop.get_token());
  EXPECT_EQ(fake.sleeps, (std::vector<std::chrono::milliseconds>{250ms, 250ms, 250ms}));
}

}  // namespace
}  // namespace podcast_voice
