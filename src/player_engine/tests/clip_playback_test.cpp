#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "api/no_key.hpp"
#include "fake_decoder.hpp"
#include "fakes.hpp"
#include "player_engine/clips/clip_playback.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using Duration = base::Clock::Duration;
using Instant = base::Clock::Instant;
using testing::DecoderLog;
using testing::every;
using testing::FakeDecoder;
using testing::Script;

using testing::kT0;
constexpr std::uint64_t k40ms = 400'000;  // in 100 ns units
// When a clip played at T0 shows its first frame.
const Instant kBase = kT0 + kClipStartLead;

// One clip stage on a held clock (its decode threads are waited for), driven
// by hand as the compose loop would drive it.
struct Playback : ::testing::Test {
  std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0);
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::vector<PlayerState> states;
  std::vector<std::pair<bool, bool>> new_clips;
  std::vector<std::string> on_air;
  bool camera_frame = true;
  std::shared_ptr<DecoderLog> log = std::make_shared<DecoderLog>();
  std::shared_ptr<api::NoKeys> no_keys = std::make_shared<api::NoKeys>();
  ClipPlayback stage{ClipStageParts{
      .write_state = [this](PlayerState s) { states.push_back(std::move(s)); },
      .clock = clock,
      .ctl = ctl,
      .camera_has_frame = [this] { return camera_frame; },
      .new_clip = [this](bool key, bool power) { new_clips.emplace_back(key, power); },
      .on_air = [this](const std::string& path) { on_air.push_back(path); },
      .no_keys = no_keys,
  }};

  void play(Script script, bool looping = false, std::string name = "/clips/a.mp4", Instant at = kT0) {
    stage.play(Play{.path = std::move(name), .media = DecoderPtr(std::make_shared<FakeDecoder>(std::move(script), log)),
                    .looping = looping},
               at);
  }
  // The due time of the next frame; nothing when none is due.
  std::optional<Instant> due(Instant now) {
    const auto d = stage.next_due(now);
    if (!d || d->kind != ClipDue::Kind::At) return std::nullopt;
    return d->at;
  }
  // Takes the next frame at its due time: (its index, its alpha).
  std::pair<int, int> take_next(bool all = false) {
    const std::optional<Instant> at = due(kT0);
    if (!at) return {-1, -1};
    const auto picture = stage.take_due(*at, all);
    if (!picture) return {-1, -1};
    return {picture->frame->data[0], picture->alpha};
  }
};

TEST_F(Playback, FramesAreDueAfterTheStartLeadByTheirTimeStampsAndFadeIn) {
  play(every(k40ms, 4));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], (PlayerState{.playing = true, .path = "/clips/a.mp4", .error = std::nullopt, .plays = 1}));
  EXPECT_EQ(new_clips, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_EQ(on_air, std::vector<std::string>{"/clips/a.mp4"});

  EXPECT_EQ(due(kT0), kBase);
  EXPECT_FALSE(stage.started(kBase - 1ms));
  EXPECT_FALSE(stage.take_due(kBase - 1ms, true).has_value());
  EXPECT_TRUE(stage.started(kBase));
  EXPECT_EQ(take_next(), std::pair(0, 0));      // the fade-in starts with the first frame
  EXPECT_EQ(due(kT0), kBase + 40ms);
  EXPECT_EQ(take_next(), std::pair(1, 34));     // 255 x 40 / 300, rounded
  EXPECT_EQ(stage.shown_picture(kBase + 150ms)->alpha, 128);  // half way: 127.5 rounds up
  EXPECT_EQ(stage.shown_picture(kBase + 300ms)->alpha, 255);
  EXPECT_EQ(stage.shown_picture(kT0 + 5s)->alpha, 255);
}

TEST_F(Playback, APacedTakeShowsTheNewestDueFrameAndGivesThePassedOnesBack) {
  play(every(k40ms, 5));
  ASSERT_TRUE(due(kT0));
  const auto picture = stage.take_due(kBase + 85ms, true);  // frames 0, 1 and 2 are due
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame->data[0], 2);
  EXPECT_EQ(due(kT0), kBase + 120ms);  // frame 3 stays pending
  EXPECT_EQ(stage.take_due(kBase + 120ms, false)->frame->data[0], 3);  // frame 2 replaced: its buffer goes back
  stage.drop_now();
  EXPECT_FALSE(stage.on_air());
  // The decode thread takes the buffers back before it lets go of the decoder.
  for (int i = 0; i < 5000 && !log->dropped.load(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(log->dropped.load());
  EXPECT_EQ(log->recycled.load(), 3);  // 0 and 1 passed over, 2 replaced
}

TEST_F(Playback, TheStepFollowsRisingTimeStampsAndALoopStartsOverOneStepAfterItsLastFrame) {
  // Equal and falling stamps keep the step; the pass ends at stamp 300 ms.
  play(Script{.pts = {0, k40ms, k40ms, 500'000, 3'000'000}}, true);
  std::vector<Instant> dues;
  for (int i = 0; i < 6; ++i) {
    const auto at = due(kT0);
    ASSERT_TRUE(at) << i;
    dues.push_back(*at);
    ASSERT_TRUE(stage.take_due(*at, false)) << i;
  }
  const Instant base = kBase;
  EXPECT_EQ(dues[0], base);
  EXPECT_EQ(dues[2], base + 40ms);
  EXPECT_EQ(dues[4], base + 300ms);
  // The last rise was 50 -> 300 ms: the next pass starts 250 ms after the last frame.
  EXPECT_EQ(dues[5], base + 300ms + 250ms);
}

TEST_F(Playback, ALoopOfThreeSecondsAtThirtyFramesStartsItsSecondPassOneStepAfterItsLastFrame) {
  play(every(333'333, 90), true);
  Instant last{};
  for (int i = 0; i < 90; ++i) {
    const auto at = due(kT0);
    ASSERT_TRUE(at);
    last = *at;
    ASSERT_TRUE(stage.take_due(*at, false));
  }
  EXPECT_EQ(last, kBase + Duration(89LL * 33'333'300));
  EXPECT_EQ(due(kT0), last + Duration(33'333'300));
  EXPECT_EQ(log->seeks.load(), 1);
}

TEST_F(Playback, TheNaturalEndFadesOutOverTheCameraAndStopsThePlayer) {
  play(every(k40ms, 2));
  take_next();
  take_next();
  const Instant end = kT0 + 2s;
  const auto d = stage.next_due(end);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kind, ClipDue::Kind::Ended);
  EXPECT_FALSE(stage.on_air());
  EXPECT_EQ(states.back(), PlayerState{});
  ASSERT_TRUE(stage.outro());
  EXPECT_EQ(stage.outro_picture(end)->alpha, 255);
  EXPECT_EQ(stage.outro_picture(end + 150ms)->alpha, 127);
  EXPECT_EQ(stage.outro_picture(end + 150ms)->frame->data[0], 1);  // the last frame shown
  EXPECT_FALSE(stage.outro_picture(end + 300ms));
  EXPECT_FALSE(stage.outro());
}

TEST_F(Playback, AStopCutsTheClipWhenThereIsNoCameraPictureToFadeTo) {
  struct Case {
    const char* name;
    bool output;
    bool camera_frame;
    bool shown;
    bool outro;
  };
  const std::vector<Case> cases = {
      {"fades", true, true, true, true},
      {"output off", false, true, true, false},
      {"no camera frame", true, false, true, false},
      {"nothing shown yet", true, true, false, false},
  };
  for (const Case& c : cases) {
    (void)ctl->set_output(c.output);
    camera_frame = c.camera_frame;
    play(every(k40ms, 3));
    if (c.shown) take_next();
    stage.stop(kT0 + 2s);
    EXPECT_EQ(stage.outro(), c.outro) << c.name;
    EXPECT_FALSE(stage.on_air()) << c.name;
    EXPECT_EQ(states.back(), PlayerState{}) << c.name;
    stage.drop_now();
  }
}

TEST_F(Playback, OpeningAndDecodingErrorsBecomeTheErrorStateAndCutTheClip) {
  test_support::LogLines logged;
  stage.play(Play{.path = "/clips/x.mp4", .media = std::string("cannot open /clips/x.mp4: bad data")}, kT0);
  stage.play(Play{.path = "/clips/y.mp4", .media = Unopened{"/clips/y.mp4"}}, kT0);
  play(Script{.pts = {0, k40ms}, .error_at = 1});
  take_next();
  EXPECT_FALSE(stage.next_due(kT0 + 2s).has_value());  // the tick ends
  const std::string err = logged.take();
  EXPECT_EQ(err,
            "cannot open clip: cannot open /clips/x.mp4: bad data\n"
            "cannot open clip: /clips/y.mp4 was not opened\n"
            "clip decode failed: boom\n");
  EXPECT_FALSE(stage.on_air());
  EXPECT_FALSE(stage.outro());
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0].error, "cannot open /clips/x.mp4: bad data");
  EXPECT_EQ(states[1].error, "/clips/y.mp4 was not opened");
  EXPECT_EQ(states[2].plays, 1u);  // a failed Play takes no number
  EXPECT_EQ(states[3], (PlayerState{.playing = false, .path = std::nullopt, .error = "clip decode failed: boom", .plays = 0}));
}

TEST_F(Playback, ANewPlayNumbersItsClipAndTheOldOneFadesOut) {
  play(every(k40ms, 3));
  take_next();
  play(every(k40ms, 3), false, "/clips/b.mp4", kT0 + 2s);
  EXPECT_TRUE(stage.outro());
  EXPECT_EQ(states.back(), (PlayerState{.playing = true, .path = "/clips/b.mp4", .error = std::nullopt, .plays = 2}));
  EXPECT_EQ(due(kT0 + 2s), kT0 + 2s + kClipStartLead);
  stage.stop(kT0 + 2100ms);  // nothing of b shown yet: a's fade goes on
  EXPECT_TRUE(stage.outro());
  EXPECT_EQ(stage.outro_picture(kT0 + 2150ms)->alpha, 127);
}

TEST_F(Playback, ASoundReportMovesThePictureOnlyForItsOwnPlayAndWithinLimits) {
  play(every(k40ms, 10));
  take_next();  // frame 0 shown at the base
  const Instant base = kBase;
  ASSERT_EQ(due(kT0), base + 40ms);
  test_support::LogLines logged;
  // Reported at base + 100 ms, 120 ms in: the sound started 20 ms earlier than the base.
  stage.sound(Sound{.play = 1, .position = 120ms, .reported_at = base + 100ms}, base + 100ms);
  EXPECT_EQ(due(kT0), base + 40ms);
  stage.sound(Sound{.play = 2, .position = 140ms, .reported_at = base + 100ms}, base + 100ms);
  EXPECT_EQ(due(kT0), base + 40ms);
  stage.sound(Sound{.play = 1, .position = 140ms, .reported_at = base + 100ms}, base + 100ms);
  EXPECT_EQ(due(kT0), base);  // the pending frame keeps its place after the base
  stage.sound(Sound{.play = 1, .position = 0ms, .reported_at = base + 1001ms}, base + 1001ms);  // more than 1 s
  EXPECT_EQ(due(kT0), base);
  stage.sound(Sound{.play = 1, .position = 0ms, .reported_at = base + 960ms}, base + 960ms);  // exactly 1 s later
  EXPECT_EQ(due(kT0), base + 1000ms);
  EXPECT_EQ(logged.take(),
            "clip picture moved 40 ms earlier to follow its sound\n"
            "clip picture moved 1000 ms later to follow its sound\n");
}

TEST_F(Playback, ASoundBeforeTheFirstFrameMovesTheBaseAndStartsTheFade) {
  play(every(k40ms, 10));
  ASSERT_EQ(due(kT0), kBase);
  const Instant reported = kT0 + kClipStartLead / 2;
  test_support::LogLines logged;
  stage.sound(Sound{.play = 1, .position = 200ms, .reported_at = reported}, reported);
  EXPECT_EQ(logged.take(), fmt::format("clip sound reported {} ms after play at 200 ms in\n",
                                      std::chrono::duration_cast<std::chrono::milliseconds>(kClipStartLead / 2).count()));
  // Frames of the first 200 ms are due at once; the newest due one is shown.
  const auto picture = stage.take_due(reported, true);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame->data[0], 5);
  EXPECT_EQ(picture->alpha, 0);  // the fade-in starts at the report
  EXPECT_EQ(stage.shown_picture(reported + 300ms)->alpha, 255);

  // A position longer than the clock's age cannot be placed and is ignored.
  stage.sound(Sound{.play = 1, .position = 200s, .reported_at = reported}, reported);
  EXPECT_EQ(due(kT0), reported + 40ms);
}

TEST_F(Playback, APowerClipBringsItsCutOutPackAndAPowerFocusThatEndsBeforeTheClip) {
  const auto pack = std::make_shared<const player::roomfx::Pack>(player::roomfx::Pack{.id = "glow"});
  ctl->update([&](player::setup::CameraSetup& s) {
    s.settings.power_focus = true;
    s.power_clip = player::setup::PowerClip{.clip = "/clips/gift.mp4", .behind = true, .pack = pack};
  });
  // Two seconds at 25 frames a second, its duration known.
  play(Script{.pts = every(k40ms, 50).pts, .duration = 20'000'000}, false, "/clips/gift.mp4");
  EXPECT_EQ(new_clips.back(), std::pair(true, true));
  const Instant base = kBase;

  EXPECT_EQ(stage.shares(kBase - 1ms), ClipShares{});  // nothing before the clip shows
  double level_at_400 = 0, level_at_1500 = 0, level_at_1850 = 1;
  std::uint8_t amount_at_400 = 0;
  for (Instant now = base; now <= base + 1900ms; now += 10ms) {
    while (const auto at = due(now)) {
      if (*at > now) break;
      stage.take_due(now, true);
    }
    const ClipShares shares = stage.shares(now);
    if (now == base) {
      EXPECT_TRUE(shares.cut_out);
      EXPECT_EQ(shares.pack, pack);
      EXPECT_EQ(shares.ms, 0u);
    }
    if (now == base + 400ms) {
      level_at_400 = stage.power_focus_level();
      amount_at_400 = shares.blur;
    }
    if (now == base + 1490ms) level_at_1500 = stage.power_focus_level();
    if (now == base + 1850ms) level_at_1850 = stage.power_focus_level();
  }
  EXPECT_DOUBLE_EQ(level_at_400, 1.0);
  EXPECT_EQ(amount_at_400, 128);
  EXPECT_DOUBLE_EQ(level_at_1500, 1.0);
  EXPECT_LE(level_at_1850, 0.03);  // the fall ends 150 ms before the clip
  EXPECT_EQ(stage.shares(base + 1860ms).blur, 0);
}

// A power's pack plays in the time of the clip picture on show: when frames
// come later than due (decoding slower than the clip), the clip runs past its
// length, and a pack timed by the clock alone would end while it still shows.
TEST_F(Playback, APowerClipsPackKeepsTheTimeOfThePictureOnShow) {
  const auto pack = std::make_shared<const player::roomfx::Pack>(player::roomfx::Pack{.id = "glow"});
  ctl->update([&](player::setup::CameraSetup& s) {
    s.power_clip = player::setup::PowerClip{.clip = "/clips/gift.mp4", .pack = pack};
  });
  struct Case {
    const char* name;
    Duration taken_every;  // clock time between two frames taken; the clip has one every 40 ms
    std::uint64_t ms_at_frame_9;
    bool frame_10_taken;  // 40 ms later
    std::uint64_t ms_40ms_later;
  };
  for (const Case& c :
       {Case{"frames on time", 40ms, 360, true, 400}, Case{"frames at half speed", 80ms, 360, false, 360}}) {
    SCOPED_TRACE(c.name);
    play(Script{.pts = every(k40ms, 50).pts, .duration = 20'000'000}, false, "/clips/gift.mp4");
    const Instant base = kBase;
    Instant now = base;
    for (int frame = 0; frame < 10; ++frame, now += c.taken_every) {
      const auto picture = stage.take_due(now, false);
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->frame->data[0], frame);
    }
    now -= c.taken_every;
    EXPECT_EQ(stage.shares(now).ms, c.ms_at_frame_9);
    // Where the clip keeps time frame 10 is taken 40 ms later; where it lags, the pack waits for it.
    if (c.frame_10_taken) {
      ASSERT_TRUE(stage.take_due(now + 40ms, false));
    }
    EXPECT_EQ(stage.shares(now + 40ms).ms, c.ms_40ms_later);
    stage.stop(now);
  }
}

TEST_F(Playback, AClipMarkedForNoKeyingIsNotKeyed) {
  api::Job unkeyed;
  unkeyed.id = "job-7";
  unkeyed.noKey = true;
  no_keys->note(unkeyed);
  play(every(k40ms, 2), false, "/clips/job-7.mp4");
  no_keys->forget();
  EXPECT_EQ(new_clips.back(), std::pair(false, false));
}

}  // namespace
}  // namespace player_engine
