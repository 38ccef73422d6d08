// The show as a whole on a headless studio: started and stopped with the
// permission, the director switch and the mode, its stinger library loaded
// on a thread of its own, and the stinger over a scene change.
#include "show_out/show.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "show_out/testing/fake_sinks.hpp"
#include "shell/app.hpp"
#include "show_out/app_sinks.hpp"
#include "show_out/stinger_library.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;
using showmode::Mode;

// Answers the cover times it is given, in order, and records its moods.
class FakeStinger final : public StingerPlayer {
 public:
  // Without covers, each cue is answered with nothing, as if no clip fitted.
  explicit FakeStinger(std::deque<std::optional<std::uint32_t>> covers = {}) : covers_(std::move(covers)) {}
  void set_mood(std::string mood) override { moods.push_back(std::move(mood)); }
  // Takes the next prepared answer. Once they are used up it returns nothing, and the cue is
  // recorded either way.
  std::optional<std::uint32_t> cue(std::uint32_t ms, TransitionReason reason) override {
    cues.emplace_back(ms, reason);
    if (covers_.empty()) return std::nullopt;
    auto cover = covers_.front();
    covers_.pop_front();
    return cover;
  }
  // Shows one frame per tick, so a sink that counts can tell that it was the one handed through.
  void tick(show_trans::player::Sink& sink) override {
    ++ticks;
    sink.show(false, 0);
  }
  std::vector<std::string> moods;
  int ticks = 0;
  std::vector<std::pair<std::uint32_t, TransitionReason>> cues;

 private:
  std::deque<std::optional<std::uint32_t>> covers_;
};

// previous is declared before the lock, so it is destroyed after the lock is released. The old
// player's destructor thus does not run with the stinger mutex held.
void set_player(ShowOutput& output, std::unique_ptr<StingerPlayer> player) {
  std::unique_ptr<StingerPlayer> previous;
  std::lock_guard lock(output.stinger.mutex);
  previous = std::exchange(output.stinger.player, std::move(player));
}

bool has_player(ShowOutput& output) {
  std::lock_guard lock(output.stinger.mutex);
  return output.stinger.player != nullptr;
}

// Runs a real headless app with its outside parts replaced by fakes that count how often they are
// made. A test sets folders and load_library before it starts a show, because the launch functions
// read them through the fixture at that time.
class ShowSync : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the app's data, with the show's recordings, in this test's temporary folder.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    shell::Config config;
    config.identifier = "zz-show-sync";
    auto built = shell::Builder().build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app = std::move(*built);
    (void)show_switches::on(*app, show_switches::Switch::Director);  // loaded before a test sets a switch
    (void)set_launch(*app, Launch{
        .make_sinks = [this](shell::App&) { return testing::fake_sinks(log); },
        .step_clock =
            [this] {
              ++clocks;
              return std::make_shared<test_support::HeldClock>();
            },
        .make_director =
            [this] {
              ++directors;
              return showdirector::director::Director();
            },
        .stinger_folders = [this](const fs::path&) { return folders; },
        .load_library = [this](const fs::path& folder, const fs::path&) { return load_library(folder); },
        .make_player =
            [this](std::vector<show_trans::clip::ClipInfo> clips,
                   std::uint64_t seed) -> std::expected<std::unique_ptr<StingerPlayer>, std::string> {
              // Runs for a library loaded on another thread, which is why these three results are
              // atomic.
              ++players;
              player_clips = clips.size();
              player_seed = seed;
              return std::make_unique<FakeStinger>();
            },
    });
  }
  // Stops the show while the app still exists. The mode is set without an app, so it belongs to
  // the process and would carry over into the next test.
  void TearDown() override {
    shutdown(*app);
    showmode::set_current(Mode::Solo);
    app.reset();
  }

  // Sets all three conditions first and then calls sync once, so the show is started or stopped
  // for the final combination and not for one in between.
  void set(bool allowed, bool director, Mode mode) {
    allow(*app, allowed);
    ASSERT_TRUE(show_switches::switches_of(*app)->set(show_switches::Switch::Director, director, std::nullopt));
    showmode::set_current(mode);
    sync(*app);
  }

  // Looks at the host itself under its mutex, as a check independent of running().
  bool host_running() {
    ShowOutput& output = *output_of(*app);
    std::lock_guard lock(output.show.mutex);
    return output.show.host.has_value();
  }

  test_support::TempDir dir;
  std::unique_ptr<shell::App> app;
  std::shared_ptr<testing::SinkLog> log = std::make_shared<testing::SinkLog>();
  std::atomic<int> clocks = 0, directors = 0, players = 0;
  std::atomic<std::size_t> player_clips = 0;
  std::atomic<std::uint64_t> player_seed = 0;
  std::vector<fs::path> folders;
  std::function<show_trans::clip::Library(const fs::path&)> load_library = [](const fs::path&) {
    return show_trans::clip::Library{};
  };
};

// Tries each combination from a stopped and from a running show, so both starting and stopping are
// covered. For example, allowed with the director on in Podcast mode must stop a running show and
// leave a stopped one stopped.
TEST_F(ShowSync, RunsOnlyWhenAllowedWithTheDirectorOnOutsidePodcastMode) {
  struct Case {
    bool allowed;
    bool director;
    Mode mode;
    bool runs;
  };
  const Case cases[] = {
      {false, true, Mode::Solo, false}, {true, false, Mode::Solo, false}, {false, false, Mode::Battle, false},
      {true, true, Mode::Podcast, false}, {true, true, Mode::Solo, true},  {true, true, Mode::Battle, true},
  };
  for (const bool was_running : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "allowed " << c.allowed << ", director " << c.director << ", mode "
                                        << showmode::name(c.mode) << ", running before " << was_running);
      set(true, true, was_running ? Mode::Solo : Mode::Podcast);
      // Makes sure the starting state was reached. Otherwise a row could pass without anything
      // having changed.
      ASSERT_EQ(running(*output_of(*app)), was_running);
      set(c.allowed, c.director, c.mode);
      EXPECT_EQ(running(*output_of(*app)), c.runs);
      EXPECT_EQ(host_running(), c.runs);
      EXPECT_EQ(show::feed_of(*app)->on.load(), c.runs);
    }
  }
}

// One clock and one director are made per show, so their counts tell a show that went on from one
// that was restarted. Going from Solo to Battle keeps both at 1; a stop and a new start make them
// 2.
TEST_F(ShowSync, ARunningShowIsNotRestartedAndANewOneStartsAfresh) {
  set(true, true, Mode::Solo);
  set(true, true, Mode::Battle);
  sync(*app);
  EXPECT_EQ(clocks, 1);
  EXPECT_EQ(directors, 1);

  set(true, true, Mode::Podcast);
  EXPECT_FALSE(running(*output_of(*app)));
  set(true, true, Mode::Solo);
  EXPECT_TRUE(running(*output_of(*app)));
  EXPECT_EQ(clocks, 2);
  EXPECT_EQ(directors, 2);

  // Each show writes its own log in the data folder.
  std::size_t logs = 0;
  for (const auto& entry : fs::directory_iterator(*app->app_data_dir() / "show" / "recordings"))
    logs += entry.path().extension() == ".showlog";
  EXPECT_GE(logs, 1u);
}

// A stop must drop the player and close the feed, so that an event arriving later is turned away
// instead of waiting for the next show.
TEST_F(ShowSync, StoppingEmptiesTheOutputAndTheStinger) {
  set(true, true, Mode::Solo);
  set_player(*output_of(*app), std::make_unique<FakeStinger>());
  gift_sent(*output_of(*app), "Rose", 1);
  set(true, false, Mode::Solo);
  EXPECT_FALSE(running(*output_of(*app)));
  EXPECT_FALSE(has_player(*output_of(*app)));
  EXPECT_FALSE(show::feed(*show::feed_of(*app), showdirector::types::event::Join{"Ana"}));
}

// Of the three folders, the missing one leaves no log line, the empty one is named, and the third
// gives the clips. A rejected clip is logged but does not stop the other three from being used.
TEST_F(ShowSync, TheStingerLibraryGoesToTheShowThatLoadedIt) {
  folders = {dir.path() / "missing", dir.path() / "empty", dir.path() / "stingers"};
  fs::create_directories(folders[1]);
  fs::create_directories(folders[2]);
  load_library = [this](const fs::path& folder) {
    show_trans::clip::Library library;
    if (folder == folders[2]) {
      library.clips.resize(3);
      library.errors.emplace_back("broken", "no frames");
    }
    return library;
  };
  test_support::capture_log();
  set(true, true, Mode::Solo);
  // The log lines and the player come from the loading thread, so nothing may be checked before it
  // has been joined.
  join_stinger_libraries(*output_of(*app));
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("show: no transition clips in {}\n"
                        "show: transition clip broken rejected: no frames\n"
                        "show: 3 transition clips from {}\n",
                        folders[1].string(), folders[2].string()));
  EXPECT_EQ(players, 1);
  EXPECT_EQ(player_clips, 3u);
  OutSlot& out = output_of(*app)->out;
  std::lock_guard lock(out.mutex);
  // The seed is the show's start time, which ties the player to this show's output.
  EXPECT_EQ(player_seed, out.out->start_ms());
  // has_player takes the stinger mutex while the output's mutex is held, so code that needs both
  // must not take them the other way round.
  EXPECT_TRUE(has_player(*output_of(*app)));
}

// When no folder has clips, one line names them all and no player is made. Transitions then count
// as covering at half their length.
TEST_F(ShowSync, WithoutStingerClipsTransitionsCoverAtHalfTheirLength) {
  folders = {dir.path() / "a", dir.path() / "b"};
  test_support::capture_log();
  set(true, true, Mode::Solo);
  join_stinger_libraries(*output_of(*app));
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("show: no transition clips in [\"{}\", \"{}\"], covers at start + ms / 2\n",
                        folders[0].string(), folders[1].string()));
  EXPECT_FALSE(has_player(*output_of(*app)));
}

// Holds the first show's loading until a second show is running. Its one clip must then be thrown
// away, not given to the new show.
TEST_F(ShowSync, AStingerLibraryThatLoadsPastItsShowIsDropped) {
  folders = {dir.path()};
  std::promise<void> loading, release;
  auto released = release.get_future().share();
  std::atomic<int> calls = 0;
  load_library = [&](const fs::path&) {
    show_trans::clip::Library library;
    // Keeps later calls away from the promise as well, since setting its value a second time would
    // throw.
    if (calls++ > 0) return library;  // the next show's loader finds nothing
    loading.set_value();
    released.wait();
    library.clips.resize(1);
    return library;
  };
  test_support::capture_log();
  set(true, true, Mode::Solo);
  // The first loader is now inside load_library, so the stop that follows surely overtakes it.
  ASSERT_EQ(loading.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  set(true, true, Mode::Podcast);
  set(true, true, Mode::Solo);  // a new show: the old library is not its own
  release.set_value();
  join_stinger_libraries(*output_of(*app));
  test_support::captured_log();
  // Neither loader may have made a player: the first had a clip but its show was gone, the second
  // found none.
  EXPECT_EQ(players, 0);
  EXPECT_FALSE(has_player(*output_of(*app)));
}

TEST(SceneStinger, AFadeOfTwiceTheCoverTime) {
  struct Case {
    std::uint32_t cover;
    std::uint32_t fade;
  };
  // The fade is twice the cover time, kept between 1 and 3000 ms: 700 gives 1400, 2000 would give
  // 4000 and is cut to 3000, and 0 is raised to 1. Twice 4,000,000,000 no longer fits in 32 bits
  // and must still end at 3000.
  for (const Case c : {Case{2000, 3000}, Case{0, 1}, Case{700, 1400}, Case{1500, 3000}, Case{4'000'000'000u, 3000}}) {
    EXPECT_EQ(fade_for_cover(c.cover), (player::transition::Transition{player::transition::Kind::Fade, c.fade}))
        << c.cover;
  }
}

// Records what the player shows.
struct ShownSink : show_trans::player::Sink {
  int shows = 0;
  void show(bool, std::size_t) override { ++shows; }
  bool write(std::size_t, std::span<const std::uint8_t>) override { return false; }
};

// The return value says whether there was a player to tick, so the caller can tell an idle step
// from a drawn one.
TEST(StingerStep, TicksThePlayerOnlyWhileThereIsOne) {
  ShowOutput output;
  ShownSink sink;
  EXPECT_FALSE(stinger_step(output, sink));
  auto player = std::make_unique<FakeStinger>();
  // Moving the unique_ptr leaves the object where it is, so this reference stays good until the
  // player is replaced.
  FakeStinger& fake = *player;
  set_player(output, std::move(player));
  EXPECT_TRUE(stinger_step(output, sink));
  EXPECT_TRUE(stinger_step(output, sink));
  EXPECT_EQ(fake.ticks, 2);
  EXPECT_EQ(sink.shows, 2);
  set_player(output, nullptr);
}

// A scene change gets a stinger only if a player exists and its cue gives a cover time. A cover of
// 2000 becomes a fade of 3000 ms, and the second cue, answered with nothing, gives no transition.
TEST(SceneStinger, OnlyWhenAStingerCovers) {
  // ClipStingers below takes shared ownership, so the output cannot be a plain local here.
  const auto shared = std::make_shared<ShowOutput>();
  ShowOutput& output = *shared;
  EXPECT_FALSE(scene_stinger(output, 800));
  auto player = std::make_unique<FakeStinger>(std::deque<std::optional<std::uint32_t>>{2000, std::nullopt});
  FakeStinger& fake = *player;
  set_player(output, std::move(player));
  EXPECT_EQ(scene_stinger(output, 800), (player::transition::Transition{player::transition::Kind::Fade, 3000}));
  EXPECT_FALSE(scene_stinger(output, 800));
  EXPECT_EQ(fake.cues, (std::vector<std::pair<std::uint32_t, TransitionReason>>{
                           {800, TransitionReason::CameraSwitch}, {800, TransitionReason::CameraSwitch}}));

  // The show's stingers give the player the mood first.
  EXPECT_FALSE(ClipStingers(shared).play(TransitionReason::WorldChange, Mood::Peak, 1200));
  // Exactly one mood also shows that the scene changes before did not set one. play() returned
  // false because the prepared covers were used up, yet the mood was passed on.
  EXPECT_EQ(fake.moods, std::vector<std::string>{"peak"});
  // Destroys the player, so fake must not be used after this. Without a player, play() simply
  // returns false.
  set_player(output, nullptr);
  EXPECT_FALSE(ClipStingers(shared).play(TransitionReason::WorldChange, Mood::Peak, 1200));
}

}  // namespace
}  // namespace show_out
