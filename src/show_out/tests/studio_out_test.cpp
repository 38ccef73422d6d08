// One show step after another on explicit show-clock times, with recording
// sinks and a stinger that answers chosen cover times.
#include "show_out/studio_out.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "show_out/testing/fake_sinks.hpp"
#include "gift_lists.hpp"
#include "show_switches/show_switches.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out {
namespace {

namespace action = showdirector::types::action;
using gift_powers::testing::clip;
using showdirector::types::CueLook;
using testing::SinkLog;

// Show-clock times count microseconds, so ms(400) is 400'000; bare numbers such as 2'500'000 in
// the steps below are 2.5 s.
constexpr Time ms(std::uint64_t n) { return n * 1000; }

action::Transition switch_stinger(std::uint32_t length) { return {length, TransitionReason::CameraSwitch}; }
action::Cut cut_to(CamId cam) { return {4000, cam, Framing::Face}; }
action::Cue look(CueLook l, std::uint8_t arg = 0, bool on_beat = false) { return {on_beat, l, arg}; }

class StudioOutTest : public gift_powers::testing::GiftListsTest {
 protected:
  // The second argument is the wall-clock time in Unix milliseconds at show time 0. The video job
  // test relies on it: a step at 2'500'000 us gives at_unix_ms 1'700'000'002'500, and the job ids
  // begin with the same number.
  StudioOutTest()
      : out(dir.path() / "show" / "video-jobs.jsonl", 1'700'000'000'000, testing::fake_sinks(log), switches, gifts) {}

  void step(Time now, std::vector<Action> actions = {}) { out.apply_tick(now, actions); }
  // Counts in whichever log the fixture holds at the moment. A test that swaps `log` for a fresh
  // one therefore counts the cuts of its own StudioOut, not those of `out`.
  std::size_t cuts() {
    std::lock_guard lock(log->mutex);
    return log->cuts.size();
  }

  test_support::TempDir dir;
  std::shared_ptr<SinkLog> log = std::make_shared<SinkLog>();
  // The show's switches, all on until a test sets one.
  std::shared_ptr<show_switches::Flags> switches = std::make_shared<show_switches::Flags>();
  // Stays below `dir`, `log` and `switches`: members are constructed in the order of declaration,
  // and the constructor hands all three to `out`.
  StudioOut out;
};

// The due time is the step's time plus the cover. A cut due no more than 500 us ahead is applied
// in the current step; a later one stays in `pending` until a step comes that close to it.
TEST_F(StudioOutTest, ACutWaitsForTheCoverOfItsStinger) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> cover_ms;  // the stinger's answer
    std::uint32_t length_ms;
    std::optional<Time> applied_at;         // none: at once
  };
  // Without a cover point half the length counts. Half of 1 ms is 500 us, just inside the
  // tolerance, so the cut goes out at once; half of 2 ms is 1000 us, so it has to wait.
  const Case cases[] = {
      {"cover 400 ms away", 400, 1200, ms(400)},
      {"cover at once", 0, 1200, std::nullopt},
      {"no cover, half of 1 ms is 500 us", std::nullopt, 1, std::nullopt},
      {"no cover, half of 2 ms is 1000 us", std::nullopt, 2, ms(1)},
  };
  const Time start = ms(10'000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The assignment inside the argument gives the sinks and the fixture the same new log, so no
    // cut of an earlier case is counted. `covers` has to be set after it, or the answer would land
    // in the old log.
    StudioOut fresh(dir.path() / "jobs", 0, testing::fake_sinks(log = std::make_shared<SinkLog>()), switches, gifts);
    log->covers = {c.cover_ms};
    // The cases without a cover point write a log line, which is taken here and dropped; its text
    // is checked in ATransitionWithoutAStingerCoversAtHalfItsLength.
    test_support::capture_log();
    fresh.apply_tick(start, std::vector<Action>{switch_stinger(c.length_ms), cut_to(2)});
    test_support::captured_log();
    if (!c.applied_at) {
      EXPECT_EQ(cuts(), 1u);
      EXPECT_TRUE(fresh.pending().empty());
      continue;
    }
    EXPECT_EQ(cuts(), 0u);
    ASSERT_EQ(fresh.pending().size(), 1u);
    // Both sides of the limit: with a cover of 400 ms the cut is due at 10'400'000 us, so the step
    // at 10'399'499 still holds it and the one at 10'399'500 applies it.
    fresh.apply_tick(start + *c.applied_at - 501, std::vector<Action>{});
    EXPECT_EQ(cuts(), 0u) << "applied more than 500 us early";
    fresh.apply_tick(start + *c.applied_at - 500, std::vector<Action>{});
    ASSERT_EQ(cuts(), 1u);
    EXPECT_EQ(log->cuts[0], (CameraCut{2, Framing::Face, 4000}));
    // A step past the due time finds nothing left to apply, so the count stays at one.
    fresh.apply_tick(start + *c.applied_at + ms(1), std::vector<Action>{});
    EXPECT_EQ(cuts(), 1u) << "applied once";
  }
}

TEST_F(StudioOutTest, ACutWaitsForTheFirstOfTwoStingers) {
  log->covers = {300, 700};
  // The second stinger is sent as well, but it doesn't push the cut back from 300 ms to 700 ms.
  step(0, {switch_stinger(1000), switch_stinger(1400), cut_to(1)});
  ASSERT_EQ(out.pending().size(), 1u);
  EXPECT_EQ(out.pending()[0].due, ms(300));
  EXPECT_EQ(log->stingers.size(), 2u);
}

// The order of precedence for the cue of a world: the takeover tag beats the drop tag, and the
// drop tag beats a strobe in the same step. Without either tag a Strobe or LongStrobe makes it a
// takeover and a StrobeBurst a takeover wash, while a Blinder leaves the cue to the mood.
TEST_F(StudioOutTest, TheWorldCue) {
  struct Case {
    std::vector<std::string> tags;
    Mood mood;
    std::optional<CueLook> also;  // a cue of the same step
    const char* cue;
  };
  const Case cases[] = {
      {{"energy:takeover", "energy:drop"}, Mood::Calm, std::nullopt, "show.takeover"},
      {{"energy:drop"}, Mood::Calm, std::nullopt, "show.wash.takeover"},
      {{"energy:drop"}, Mood::Calm, CueLook::LongStrobe, "show.wash.takeover"},
      {{}, Mood::Calm, CueLook::LongStrobe, "show.takeover"},
      {{}, Mood::Calm, CueLook::Strobe, "show.takeover"},
      {{}, Mood::Build, CueLook::StrobeBurst, "show.wash.takeover"},
      {{}, Mood::Calm, std::nullopt, "show.wash.calm"},
      {{}, Mood::Build, CueLook::Blinder, "show.wash.build"},
      {{"mood:peak"}, Mood::Peak, std::nullopt, "show.wash.peak"},
      {{}, Mood::Takeover, std::nullopt, "show.takeover"},
  };
  Time now = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cue);
    log->cues.clear();
    std::vector<Action> actions{action::World{c.tags, 2, c.mood}};
    if (c.also) actions.push_back(look(*c.also));
    test_support::capture_log();
    // All cases run on the same `out`, each 100 ms after the last, so the clock never goes back
    // and each world replaces the one before.
    step(now += ms(100), actions);
    EXPECT_EQ(test_support::captured_log(), fmt::format("show: world Some(2) as {}\n", c.cue));
    ASSERT_FALSE(log->cues.empty());
    // Only the first cue is compared, because the cases with `also` put a second light action
    // behind the world.
    EXPECT_EQ(std::get<0>(log->cues[0]), c.cue);
    // The chosen cue doesn't change the mood: a calm world shown as show.takeover is still Calm
    // afterwards.
    EXPECT_EQ(out.mood(), c.mood);
    EXPECT_EQ(out.tags(), c.tags);
  }
}

TEST_F(StudioOutTest, AWorldChangeWaitsForItsStingerAndWritesNoneWithoutAnItem) {
  log->covers = {250};
  test_support::capture_log();
  step(0, {action::Transition{900, TransitionReason::WorldChange}, action::World{{}, std::nullopt, Mood::Peak}});
  // The log line is written when the action arrives at 0, while the cue itself goes out only in
  // the step at 250 ms, when the stinger covers.
  EXPECT_EQ(test_support::captured_log(), "show: world None as show.wash.peak\n");
  EXPECT_TRUE(log->cues.empty());
  step(ms(250));
  EXPECT_EQ(log->cue_ids(), std::vector<std::string>{"show.wash.peak"});
}

TEST_F(StudioOutTest, LightCuesOfEachLook) {
  struct Case {
    action::Cue cue;
    std::optional<std::string> id;
    std::optional<std::uint32_t> hold;
    Quantize at;
    Mood mood_after;
  };
  // The order of the rows matters, because the mood carries over from one to the next: only a Wash
  // changes it, and after Wash 3 it stays Takeover to the end. Wash 3 gives show.wash.takeover,
  // unlike a World with Mood::Takeover, which gives show.takeover. A cue on the beat waits for the
  // bar.
  const Case cases[] = {
      {look(CueLook::Blinder), "blinder", 300, Quantize::Now, Mood::Calm},
      {look(CueLook::Color, 0, true), "color", std::nullopt, Quantize::Bar, Mood::Calm},
      {look(CueLook::Wash, 0), "show.wash.calm", std::nullopt, Quantize::Now, Mood::Calm},
      {look(CueLook::Wash, 1, true), "show.wash.build", std::nullopt, Quantize::Bar, Mood::Build},
      {look(CueLook::Wash, 2), "show.wash.peak", std::nullopt, Quantize::Now, Mood::Peak},
      {look(CueLook::Wash, 3), "show.wash.takeover", std::nullopt, Quantize::Now, Mood::Takeover},
      {look(CueLook::Strobe), "strobe", 1500, Quantize::Now, Mood::Takeover},
      {look(CueLook::LongStrobe), "strobe", 3000, Quantize::Now, Mood::Takeover},
      {look(CueLook::StrobeBurst, 4), "strobe", 1500, Quantize::Now, Mood::Takeover},
      {look(CueLook::Blackout), std::nullopt, std::nullopt, Quantize::Now, Mood::Takeover},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.value_or("blackout"));
    log->cues.clear();
    step(ms(1), {c.cue});
    EXPECT_EQ(out.mood(), c.mood_after);
    // A blackout sends no cue with an id and leaves the mood alone, so there is nothing further to
    // compare.
    if (!c.id) {
      EXPECT_TRUE(log->cues.empty());
      continue;
    }
    ASSERT_EQ(log->cues.size(), 1u);
    EXPECT_EQ(log->cues[0], std::tuple(*c.id, c.at, c.hold));
  }
}

TEST_F(StudioOutTest, ATransitionWithoutAStingerCoversAtHalfItsLength) {
  test_support::capture_log();
  // No covers are set in the log, so the stinger has no answer and half of 1200 ms is used: 5 +
  // 600 makes the cut due at 605 ms.
  step(ms(5), {action::Transition{1200, TransitionReason::CameraSwitch}, cut_to(3)});
  EXPECT_EQ(test_support::captured_log(),
            "show: transition camera_switch has no clip cover point, cover at 600 ms\n");
  ASSERT_EQ(out.pending().size(), 1u);
  EXPECT_EQ(out.pending()[0].due, ms(605));
  ASSERT_EQ(log->stingers.size(), 1u);
  // The stinger is still asked for, with the full length and the mood of the moment.
  EXPECT_EQ(log->stingers[0], std::tuple(TransitionReason::CameraSwitch, Mood::Calm, 1200u));
}

TEST_F(StudioOutTest, GiftsBecomeOneClipListEachAndAStepTakesAtMost64) {
  std::vector<gift_powers::GiftClip> offered;
  for (std::uint64_t id = 1; id <= 70; ++id) offered.push_back(clip(1000 + id, fmt::format("Gift {}", id)));
  set_clips(offered);

  // Two sends of the same gift end in a single fire, and a name that isn't among the offered clips
  // adds nothing to the queue.
  out.gift_sent("Gift 1", 5);
  out.gift_sent("Gift 1", 9);
  out.gift_sent("Nothing Offered", 5);
  // Busy powers don't hold back the first list, since nothing has been fired from the queue before
  // it.
  log->busy = true;
  step(ms(1));
  ASSERT_EQ(log->fired.size(), 1u);
  EXPECT_EQ(log->fired[0], std::vector<std::string>{"gift-1001"});
  EXPECT_TRUE(out.clips().entries.empty());

  // The step comes 1 ms after the fire, so nothing leaves the queue and its length shows what the
  // step took: 64 of the 65 gifts, ending with gift 64, whose clip id is 1000 + 64.
  for (std::uint64_t id = 1; id <= 65; ++id) out.gift_sent(fmt::format("Gift {}", id), 1);
  step(ms(2));  // busy: the clip just fired is still starting
  EXPECT_EQ(out.clips().entries.size(), 64u);
  EXPECT_EQ(out.clips().entries.back().clip_ids, std::vector<std::string>{"gift-1064"});
}

TEST_F(StudioOutTest, TheClipQueueIsBusyAfterAFire) {
  set_clips({clip(77, "Comet")});
  struct Case {
    Time since_fire;
    bool powers_busy;
    bool fires;
    bool asks_powers;
  };
  // Three spans after a fire: below 1.5 s the queue waits without asking the powers, from 1.5 s
  // their answer decides, and from 20 s it fires without asking, so powers that stay busy can't
  // block it for good.
  const Case cases[] = {
      {1'499'999, false, false, false}, {1'500'000, true, false, true}, {1'500'000, false, true, true},
      {19'999'999, true, false, true},  {20'000'000, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since_fire);
    StudioOut fresh(dir.path() / "jobs", 0, testing::fake_sinks(log = std::make_shared<SinkLog>()), switches, gifts);
    fresh.gift_sent("Comet", 10);
    // The first gift fires at once and sets the time the case counts from.
    fresh.apply_tick(ms(100), std::vector<Action>{});
    ASSERT_EQ(fresh.last_fire(), ms(100));
    log->busy = c.powers_busy;
    // Set back to zero so that only questions asked in the second step are counted.
    log->busy_asked = 0;
    fresh.gift_sent("Comet", 10);
    fresh.apply_tick(ms(100) + c.since_fire, std::vector<Action>{});
    EXPECT_EQ(log->fired.size(), c.fires ? 2u : 1u);
    EXPECT_EQ(log->busy_asked > 0, c.asks_powers);
  }
}

TEST_F(StudioOutTest, APowerAction) {
  test_support::capture_log();
  // A kind without a power costs one log line and doesn't disturb the other action of the step.
  step(ms(1), {action::Power{"hype", std::nullopt, 2}, action::Power{"confetti", std::nullopt, 0}});
  EXPECT_EQ(test_support::captured_log(), "show: no power for kind confetti\n");
  ASSERT_EQ(log->fired.size(), 1u);
  EXPECT_EQ(log->fired[0], std::vector<std::string>{"show_hype"});

  // A gift with its own clip comes through `gift_sent`; one without gets a clip list.
  set_clips({clip(77, "Comet")});
  step(ms(2), {action::Power{"power", action::PowerGift{"Comet", 500}, 1}});
  EXPECT_TRUE(out.clips().entries.empty());
  // The fire of show_hype 2 ms earlier doesn't start the queue's 1.5 s wait; otherwise this list
  // would still be queued.
  step(ms(3), {action::Power{"power", action::PowerGift{"Plain Gift", 1000}, 1}});
  ASSERT_EQ(log->fired.size(), 2u);  // queued, and fired from the queue at once
  EXPECT_EQ(log->fired[1], (std::vector<std::string>{gift_powers::power_for("Plain Gift", 1000), "show_power"}));
  EXPECT_EQ(out.last_fire(), ms(3));
}

TEST_F(StudioOutTest, StopAllReleasesTheCuesStillHeld) {
  struct Case {
    Time stop_at;
    std::vector<std::uint64_t> released;
  };
  // The LongStrobe from time 0 is held for 3000 ms. A stop at 1000 ms has to release cue 1, while
  // at 3000 ms the hold has run out and there is nothing to release.
  const Case cases[] = {{ms(1000), {1}}, {ms(3000), {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop_at);
    StudioOut fresh(dir.path() / "jobs", 0, testing::fake_sinks(log = std::make_shared<SinkLog>()), switches, gifts);
    fresh.apply_tick(0, std::vector<Action>{look(CueLook::LongStrobe), cut_to(1)});
    log->covers = {5000};
    // With a cover of 5000 ms this cut is due at 5010 ms, after both stop times, so the stop has
    // to drop it from `pending`.
    fresh.apply_tick(ms(10), std::vector<Action>{switch_stinger(9000), cut_to(2)});
    ASSERT_EQ(fresh.held().size(), 1u);
    ASSERT_EQ(fresh.pending().size(), 1u);
    fresh.apply_tick(c.stop_at, std::vector<Action>{action::StopAll{}});
    EXPECT_EQ(log->released, c.released);
    EXPECT_EQ(log->power_stops, 1);
    EXPECT_EQ(log->card_clears, 1);
    EXPECT_EQ(log->camera_stops, 1);
    EXPECT_TRUE(fresh.held().empty());
    EXPECT_TRUE(fresh.pending().empty());
    EXPECT_FALSE(fresh.last_fire());
  }
}

TEST_F(StudioOutTest, SentCuesAreBookedUntilAcknowledged) {
  // Ids count up from 1. The 513th cue pushes out the oldest one, so the list starts at 2 and
  // stays at its limit.
  for (int i = 0; i < 513; ++i) step(ms(i), {look(CueLook::Color)});
  ASSERT_EQ(out.sent().size(), StudioOut::kMaxSent);
  EXPECT_EQ(out.sent().front(), 2u);
  out.on_ack(100, true);
  // An id that isn't booked changes nothing; only the acknowledgement of cue 100 shortens the
  // list.
  out.on_ack(9999, false);
  EXPECT_EQ(out.sent().size(), StudioOut::kMaxSent - 1);

  log->cue_error = "Stage not connected";
  test_support::capture_log();
  step(ms(600), {look(CueLook::Blinder)});
  EXPECT_EQ(test_support::captured_log(), "show: cue blinder not sent: Stage not connected\n");
  // A blinder is otherwise held for 300 ms, but one that wasn't sent must not be booked as held,
  // or a later stop would release a cue that never started.
  EXPECT_TRUE(out.held().empty());
}

class VideoJobs : public StudioOutTest {
 protected:
  // Gives an empty string when the file doesn't exist.
  std::string written() {
    std::ifstream file(out.jobs_path());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(VideoJobs, TheExactLineInAPrivateFile) {
  // The world comes first because its mood and tags are copied into each job line, with the tags
  // in the order given.
  step(ms(1), {action::World{{"mood:peak", "energy:drop"}, 4, Mood::Peak}});
  const action::Video video{"story", "Ana", {{"Bo", "hi \"all\""}, {"Cy", "ok"}}};
  step(2'500'000, {video});
  // The same video again is a new job: a second line is appended and the number at the end of the
  // id goes from 1 to 2.
  step(2'600'000, {video});
  EXPECT_EQ(written(),
            R"({"v":1,"id":"1700000000000-1","at_unix_ms":1700000002500,"t_us":2500000,"kind":"story","user":"Ana",)"
            R"("quotes":[{"user":"Bo","text":"hi \"all\""},{"user":"Cy","text":"ok"}],"mood":"peak",)"
            R"("world_tags":["mood:peak","energy:drop"],"status":"queued"})"
            "\n"
            R"({"v":1,"id":"1700000000000-2","at_unix_ms":1700000002600,"t_us":2600000,"kind":"story","user":"Ana",)"
            R"("quotes":[{"user":"Bo","text":"hi \"all\""},{"user":"Cy","text":"ok"}],"mood":"peak",)"
            R"("world_tags":["mood:peak","energy:drop"],"status":"queued"})"
            "\n");
  struct stat file {}, folder{};
  ASSERT_EQ(::stat(out.jobs_path().c_str(), &file), 0);
  ASSERT_EQ(::stat(out.jobs_path().parent_path().c_str(), &folder), 0);
  // The mask drops the file type bits, leaving the permissions: owner only, for the file and its
  // folder.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(VideoJobs, NoneForPracticeViewersOrWithTheSwitchOff) {
  // The switch is still on here, so only the user's name can keep the job out; the second step has
  // another name and the switch off. As the file is made by the first job written, its absence
  // covers both.
  step(ms(1), {action::Video{"takeover", "luna-beats42", {}}});
  ASSERT_TRUE(switches->set(show_switches::Switch::Videos, false, std::nullopt));
  step(ms(2), {action::Video{"takeover", "Ana", {}}});
  EXPECT_FALSE(std::filesystem::exists(out.jobs_path()));
}

TEST_F(VideoJobs, AFileThatCannotBeWrittenIsOneLine) {
  StudioOut blocked(dir.path() / "jobs-file" / "video-jobs.jsonl", 0, testing::fake_sinks(log), switches, gifts);
  // The temporary stream closes at the end of the statement, so a regular file already stands in
  // the folder's place when the step tries to write.
  std::ofstream(dir.path() / "jobs-file") << "a file where the folder should be";
  test_support::capture_log();
  blocked.apply_tick(ms(1), std::vector<Action>{action::Video{"finale", "Ana", {}}});
  EXPECT_TRUE(test_support::captured_log().starts_with("show: video job not written: "));
}

TEST_F(StudioOutTest, CardsOnlyWithTheAlertsSwitchAndLasersOnlyLogged) {
  test_support::capture_log();
  step(ms(1), {action::Card{"Ana sent 3 Roses", "Ana"}, action::Laser{"fan"}});
  EXPECT_EQ(test_support::captured_log(), "show: laser_request:fan logged, not sent\n");
  ASSERT_TRUE(switches->set(show_switches::Switch::Alerts, false, std::nullopt));
  // Only the first card may reach the sink, as the switch is read when the action is applied.
  step(ms(2), {action::Card{"Bo joined", "Bo"}});
  ASSERT_TRUE(switches->set(show_switches::Switch::Alerts, true, std::nullopt));
  EXPECT_EQ(log->cards, (std::vector<std::pair<std::string, std::string>>{{"Ana sent 3 Roses", "Ana"}}));
}

}  // namespace
}  // namespace show_out
