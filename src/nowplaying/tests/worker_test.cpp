#include <gtest/gtest.h>

#include "nowplaying/watcher.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace nowplaying {
namespace {

using namespace std::chrono_literals;
using Answer = std::expected<std::vector<Session>, std::string>;

Session spotify(std::string title, std::string artist, PlayState state = PlayState::Playing, std::string album = "") {
  return {"com.spotify.client", {std::move(title), std::move(artist), std::move(album), state}};
}

// What the pretend reader answers, and what the worker asked of it.
struct Script {
  Answer answer = std::vector<Session>{};
  int calls = 0;
  std::vector<Instant> opened;
};

class ScriptedReader final : public Reader {
 public:
  explicit ScriptedReader(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  Answer sessions() override {
    ++script_->calls;
    return script_->answer;
  }

 private:
  std::shared_ptr<Script> script_;
};

class Worker : public ::testing::Test {
 protected:
  Worker() { settle(0); }
  ~Worker() override { watcher.reset(); }

  // Waits until the worker, done with what is due, waits again.
  void settle(std::uint64_t mark) {
    ASSERT_TRUE(clock->wait_sleeping_after(mark)) << "the worker did not come back to its wait";
  }
  void want(bool wanted) {
    const auto mark = clock->sleeps_begun();
    watcher->set_wanted(wanted);
    settle(mark);
  }
  // Moves the time on and lets the worker run what falls due.
  void advance(std::chrono::seconds by) {
    const auto mark = clock->sleeps_begun();
    clock->advance(by);
    settle(mark);
  }
  // Moves the time to the worker's next cycle.
  void advance_to_deadline() { ASSERT_TRUE(clock->step()) << "the worker waits without a deadline"; }
  void shows(const std::optional<Track>& track) {
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.back(), track);
  }

  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::vector<std::optional<Track>> published;
  std::vector<Instant> published_at;
  test_support::LogLines logged;
  std::shared_ptr<Watcher> watcher = Watcher::start(
      [this](const std::optional<Track>& track) {
        published.push_back(track);
        published_at.push_back(clock->now());
      },
      [this] {
        script->opened.push_back(clock->now());
        return std::make_unique<ScriptedReader>(script);
      },
      clock);
};

const Track kSong{"Song", "Band"};

TEST_F(Worker, PublishesATrackOnceAndNoPlayerClearsItInTheSameCycle) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  EXPECT_EQ(published, std::vector<std::optional<Track>>{kSong});
  advance(2s);
  EXPECT_EQ(published.size(), 1u) << "the same answer publishes nothing";
  EXPECT_EQ(script->calls, 2);

  script->answer = std::vector<Session>{};
  advance(2s);
  shows(std::nullopt);
  EXPECT_EQ(published.size(), 2u);
}

TEST_F(Worker, PausedClearsInTheNextCycleWhileAnOtherStateKeepsTheTrackFourSeconds) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  script->answer = std::vector{spotify("Song", "Band", PlayState::Other)};
  advance(2s);
  advance(2s);
  EXPECT_EQ(published.size(), 1u) << "kept 2 s after it went missing";
  advance(2s);
  shows(std::nullopt);

  script->answer = std::vector{spotify("Song", "Band")};
  advance(2s);
  shows(kSong);
  script->answer = std::vector{spotify("Song", "Band", PlayState::Paused)};
  advance(2s);
  shows(std::nullopt);
}

struct ShownCase {
  std::string label;
  Session session;
  std::optional<Track> shown;
};

class WorkerShows : public Worker, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(WorkerShows, TheCleanedTrackOfTheNextAnswer) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  script->answer = std::vector{GetParam().session};
  advance(2s);
  shows(GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WorkerShows,
    ::testing::Values(ShownCase{"advert", spotify("", ""), std::nullopt},
                      ShownCase{"advertisement_title", spotify("Advertisement", "Band"), std::nullopt},
                      ShownCase{"spotify_artist", spotify("Song", "SPOTIFY"), std::nullopt},
                      ShownCase{"album_for_an_empty_artist", spotify("Song", " ", PlayState::Playing, "Album X"),
                                Track{"Song", "Album X"}},
                      ShownCase{"artist_and_album_empty", spotify("Song", "", PlayState::Playing, ""), std::nullopt},
                      ShownCase{"tab_and_double_blanks", spotify("Two\tWords  Here", "The  Band"),
                                Track{"Two Words Here", "The Band"}},
                      ShownCase{"right_to_left_override", spotify("So\u202Eng", "Band"), kSong},
                      ShownCase{"long_title", spotify(std::string(300, 'x'), "Band"),
                                Track{std::string(200, 'x'), "Band"}},
                      ShownCase{"other_player_not_accepted",
                                Session{"vlc", {"Film", "Studio", "", PlayState::Playing}}, std::nullopt}),
    [](const auto& info) { return info.param.label; });

TEST_F(Worker, ARunOfErrorsLogsOnceKeepsTheTrackAndBacksOff) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  const Instant start = clock->now();
  script->answer = std::unexpected(std::string("timed out after 2000 ms"));
  advance(2s);
  while (script->opened.size() < 9) advance_to_deadline();

  EXPECT_EQ(logged.take(), "nowplaying: media sessions unavailable: timed out after 2000 ms\n");
  // The first failing call, then every reopening.
  std::vector<Instant> attempts{start + 2s};
  attempts.insert(attempts.end(), script->opened.begin() + 1, script->opened.end());
  std::vector<std::chrono::seconds> gaps;
  for (std::size_t i = 1; i < attempts.size(); ++i)
    gaps.push_back(std::chrono::duration_cast<std::chrono::seconds>(attempts[i] - attempts[i - 1]));
  EXPECT_EQ(gaps, (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}));
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1], std::nullopt);
  EXPECT_GE(published_at[1] - (start + 2s), kGrace) << "kept for the grace after the first error";
  EXPECT_LT(published_at[1] - (start + 2s), kGrace + 2s);

  script->answer = std::vector{spotify("Song", "Band")};
  while (published.size() < 3) advance_to_deadline();
  shows(kSong);
  EXPECT_EQ(logged.take(), "nowplaying: media sessions readable again\n");
}

TEST_F(Worker, UnwantedPublishesNoneOnceAndReadsNothingUntilWantedAgain) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  want(false);
  EXPECT_EQ(published, (std::vector<std::optional<Track>>{kSong, std::nullopt}));
  const int calls = script->calls;
  advance(60s);
  EXPECT_EQ(script->calls, calls);
  EXPECT_EQ(published.size(), 2u);
  want(true);
  EXPECT_EQ(script->calls, calls + 1);
  shows(kSong);
}

TEST_F(Worker, DroppingTheLastWatcherEndsTheWorkerWithoutPublishing) {
  script->answer = std::vector{spotify("Song", "Band")};
  want(true);
  watcher.reset();
  EXPECT_EQ(published, std::vector<std::optional<Track>>{kSong});
}

}  // namespace
}  // namespace nowplaying
