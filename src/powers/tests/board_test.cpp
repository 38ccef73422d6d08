// The board's firing and its state machine, on fakes of the stage document,
// the player, the camera control and the wall clock.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "board_fixture.hpp"
#include "powers/powers.hpp"
#include "test_support/log_lines.hpp"

namespace powers::testing {
namespace {

using ::testing::ElementsAre;

// Has no "ms", so it runs for the default 2500 ms.
constexpr std::string_view kCardX2 =
    R"({"id":"c","name":"C","kind":"card","design":"x2","at":[0.5,0.5],"size":0.6,"entry":"smash"})";

// Doubled braces come out as single ones. sound goes in unquoted, so a text must bring its own
// quotes, and the default gives a bare null.
std::string state_json(std::string_view id, bool playing, std::uint64_t ends, std::string_view sound = "null") {
  return fmt::format(R"({{"id":"{}","playing":{},"ends_ms":{},"sound":{}}})", id, playing, ends, sound);
}

TEST_F(BoardTest, WithoutAStoredListTheDefaultsAreActive) {
  // No list was stored yet; after store("[]") the stored list counts, although it is empty.
  EXPECT_EQ(power_list(state), model::defaults());
  store("[]");
  EXPECT_TRUE(power_list(state).empty());
  EXPECT_EQ(fire_from(state, "x2", Source::FrontEnd), "unknown_power");
  // A refused power must send nothing.
  EXPECT_TRUE(links->events.empty());
}

// A row sets either error or announced; the test looks at announced only when no error is
// expected.
struct FireCase {
  const char* name;
  std::string power;  // one stored power, "p"
  bool cached = false;
  std::optional<std::string> error;
  std::string announced;  // the state sent on success
};

class Firing : public BoardTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(Firing, ShowsWhatThePowerCanShow) {
  // The clip file has to be there before the power fires, since play_clip refuses an id that is
  // not cached.
  if (GetParam().cached) cache_clip("k1");
  store("[" + GetParam().power + "]");
  // fire_from's answer is compared as an optional, so a row with no error expects an empty one.
  EXPECT_EQ(fire_from(state, "p", Source::FrontEnd), GetParam().error);
  if (GetParam().error) {
    EXPECT_TRUE(links->events.empty());
    EXPECT_FALSE(running(state));
  } else {
    EXPECT_THAT(states(), ElementsAre(GetParam().announced));
    // The fake has a stage by default, so announcing touches it once.
    EXPECT_EQ(links->touches, 1);
  }
}

// Without "ms" the end is 2500, and a stored 500 is raised to 800. A sound turns a power that
// cannot show into a pulse, which takes the power's own 3000 or the default. A clip announces 0,
// because its end comes from the player.
INSTANTIATE_TEST_SUITE_P(
    Powers, Firing,
    ::testing::Values(
        FireCase{"card", R"({"id":"p","name":"P","kind":"card","design":"fire","at":[0,0],"size":1,"entry":"none"})",
                 false, std::nullopt, state_json("p", true, 2500)},
        FireCase{"stored_ms_500_lasts_800",
                 R"({"id":"p","name":"P","kind":"card","design":"x3","ms":500,"at":[0,0],"size":1,"entry":"none"})",
                 false, std::nullopt, state_json("p", true, 800)},
        FireCase{"unknown_design",
                 R"({"id":"p","name":"P","kind":"card","design":"nope","at":[0,0],"size":1,"entry":"none"})", false,
                 "not_ready", ""},
        FireCase{
            "unknown_design_with_sound_pulses",
            R"({"id":"p","name":"P","kind":"card","design":"nope","sound":"s","ms":3000,"at":[0,0],"size":1,"entry":"none"})",
            false, std::nullopt, state_json("p", true, 3000, R"("s")")},
        FireCase{"clip_not_cached",
                 R"({"id":"p","name":"P","kind":"clip","clip":"k1","at":[0,0],"size":1,"entry":"none"})", false,
                 "not_ready", ""},
        FireCase{"clip_not_cached_with_sound_pulses",
                 R"({"id":"p","name":"P","kind":"clip","clip":"k1","sound":"s","at":[0,0],"size":1,"entry":"none"})",
                 false, std::nullopt, state_json("p", true, 2500, R"("s")")},
        FireCase{"clip", R"({"id":"p","name":"P","kind":"clip","clip":"k1","at":[0,0],"size":1,"entry":"none"})", true,
                 std::nullopt, state_json("p", true, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows a clip through its three variations: the power's own clip, a gift clip in its place and
// an effects pack that changes the layering.
TEST_F(BoardTest, AClipGoesOnTheCameraAndPlays) {
  cache_clip("k1");
  cache_clip("gift-6064");
  store(R"([{"id":"p","name":"GG","kind":"clip","clip":"k1","behind":true,"at":[0,0],"size":1,"entry":"none"},)"
        R"({"id":"q","name":"Q","kind":"clip","clip":"k1","fx":"rain","at":[0,0],"size":1,"entry":"none"}])");
  // A time of 4000 ms and a mask; the null pack is enough, as the fake only records it.
  links->packs["rain"] = FxPack{4000, true, nullptr};

  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  EXPECT_THAT(links->plays, ElementsAre(std::pair{clip_path("k1"), false}));  // by hand: no camera needed
  ASSERT_EQ(links->power_clips.size(), 1u);
  EXPECT_EQ(links->power_clips[0]->clip, clip_path("k1"));
  EXPECT_TRUE(links->power_clips[0]->behind);

  // A gift clip stands in for the power's own; the show needs the camera.
  links->gift = "gift-6064";
  ASSERT_EQ(fire_from(state, "p", Source::Show), std::nullopt);
  // Show is an automatic source, so the second value, needs camera, is true.
  EXPECT_EQ(links->plays.back(), (std::pair{clip_path("gift-6064"), true}));

  // A pack that needs the person cut out puts the person over the clip.
  links->gift.reset();
  // "q" does not set "behind" itself; the mask of the "rain" pack does it in play_clip.
  ASSERT_EQ(fire_from(state, "q", Source::StageRules), std::nullopt);
  EXPECT_TRUE(links->power_clips.back()->behind);
  // The time comes from the pack, not from the power; "p" names no pack and so has none.
  EXPECT_EQ(fx_ms(state, "q"), 4000u);
  EXPECT_EQ(fx_ms(state, "p"), std::nullopt);
}

// The power names a missing pack as well, which shows that a pack that will not load is logged but
// does not keep play_clip from trying the clip.
TEST_F(BoardTest, AClipThePlayerRefusesLeavesTheCameraAndFailsWithoutASound) {
  cache_clip("k1");
  store(R"([{"id":"p","name":"P","kind":"clip","clip":"k1","fx":"gone","at":[0,0],"size":1,"entry":"none"}])");
  links->play_refused = true;
  test_support::LogLines log;
  EXPECT_EQ(fire_from(state, "p", Source::FrontEnd), "not_ready");
  // One set before the player is asked and one after it refuses.
  ASSERT_EQ(links->power_clips.size(), 2u);
  // No pack was loaded, so no mask could turn behind on.
  EXPECT_FALSE(links->power_clips[0]->behind);
  EXPECT_FALSE(links->power_clips[1]);  // cleared again
  EXPECT_EQ(log.take(), "room effects pack gone not loaded: no pack.json\n");
}

TEST_F(BoardTest, AutomaticFiringObeysThePowersSwitch) {
  store("[" + std::string(kCardX2) + "]");
  links->switch_on = false;
  // An empty answer looks like success, so the check on running below is what proves that nothing
  // started.
  EXPECT_EQ(fire_from(state, "c", Source::Show), std::nullopt);
  EXPECT_EQ(fire_from(state, "c", Source::StageRules), std::nullopt);
  EXPECT_FALSE(running(state));
  EXPECT_TRUE(links->events.empty());
  // By hand the switch does not apply, not even to refuse an unknown id.
  EXPECT_EQ(fire_from(state, "nope", Source::FrontEnd), "unknown_power");
  // The same id now runs with the switch still off, because FrontEnd is not an automatic source.
  EXPECT_EQ(fire_from(state, "c", Source::FrontEnd), std::nullopt);
  EXPECT_TRUE(running(state));
}

// Walks the player's reports in order: a foreign clip, not begun, begun, ended, and a late report
// after the end.
TEST_F(BoardTest, AClipRunsUntilThePlayerEndsIt) {
  cache_clip("k1");
  store(R"([{"id":"p","name":"P","kind":"clip","clip":"k1","at":[0,0],"size":1,"entry":"none"}])");
  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  // Drops the entry made by firing, so what is recorded later can only be the clearing.
  links->power_clips.clear();

  // Another path is not this power's clip, so it counts neither as its start nor as its end.
  follow_player(state, {.playing = true, .path = "/elsewhere/other.mp4"});
  follow_player(state, {.playing = false});  // not begun yet: still waiting
  EXPECT_TRUE(running(state));
  // From this report on the clip has begun, and the next one with playing false ends it.
  follow_player(state, {.playing = true, .path = clip_path("k1"), .plays = 1});
  EXPECT_TRUE(running(state));
  // The fields are id, sound, end time and playing; the end time of a clip stays 0.
  EXPECT_EQ(power_live(state), (model::PowerState{"p", std::nullopt, 0, true}));
  EXPECT_TRUE(links->power_clips.empty());

  // The same playing = false that was ignored before the start now ends the power.
  follow_player(state, {.playing = false, .plays = 1});
  EXPECT_FALSE(running(state));
  EXPECT_THAT(states(), ElementsAre(state_json("p", true, 0), state_json("p", false, 0)));
  ASSERT_EQ(links->power_clips.size(), 1u);
  // The end takes the clip off the camera with an empty entry.
  EXPECT_FALSE(links->power_clips[0]);
  // The board no longer runs anything, so this report adds no third state.
  follow_player(state, {.playing = false, .plays = 2});
  EXPECT_EQ(states().size(), 2u);
}

TEST_F(BoardTest, AClipThatFailsBeforeItStartsStopsAtOnce) {
  cache_clip("k1");
  store(R"([{"id":"p","name":"P","kind":"clip","clip":"k1","at":[0,0],"size":1,"entry":"none"}])");
  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  // The error makes the difference: playing = false alone, before the start, would leave the power
  // waiting.
  follow_player(state, {.playing = false, .error = "cannot open"});
  EXPECT_FALSE(running(state));
  EXPECT_EQ(states().back(), state_json("p", false, 0));
}

// Replacing a power overwrites board.running, and nothing announces the end of the old one.
TEST_F(BoardTest, ANewPowerReplacesTheRunningOneSilently) {
  cache_clip("k1");
  store(R"([{"id":"p","name":"P","kind":"clip","clip":"k1","at":[0,0],"size":1,"entry":"none"},)" +
        std::string(kCardX2) + "]");
  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  ASSERT_EQ(fire_from(state, "c", Source::FrontEnd), std::nullopt);
  // No state with playing false for "p" appears between the two.
  EXPECT_THAT(states(), ElementsAre(state_json("p", true, 0), state_json("c", true, 2500)));
  EXPECT_EQ(links->clip_stops, 0);  // the replaced clip plays on
  // The player ending the replaced clip does not touch the card.
  follow_player(state, {.playing = false, .error = "x"});
  // Still the two starts: a player error ends a clip, and the running power is now a card.
  EXPECT_EQ(states().size(), 2u);
}

TEST_F(BoardTest, TheFrameStepShowsACardAndStopsItOnce) {
  store("[" + std::string(kCardX2) + "]");
  // The clock is held, so this equals the start that the card takes when it fires.
  const std::uint64_t start = links->now_ms();
  ASSERT_EQ(fire_from(state, "c", Source::FrontEnd), std::nullopt);

  // The last millisecond of a card that runs for 2500.
  const auto shown = tick(state, start + 2499);
  EXPECT_FALSE(shown.stopped);
  ASSERT_TRUE(shown.visual);
  const auto& card = std::get<board::Card>(*shown.visual);
  EXPECT_EQ(card.design, "x2");
  EXPECT_EQ(card.start, start);
  EXPECT_EQ(card.ms, 2500u);

  // Long past the end, as after a pause between frames: one tick still ends the card and shows
  // nothing.
  const auto ended = tick(state, start + 9000);
  EXPECT_EQ(ended.stopped, (model::PowerState{"c", std::nullopt, 0, false}));
  EXPECT_FALSE(ended.visual);
  // The end is given out once; a second stopped value would make a caller announce it again.
  const auto later = tick(state, start + 9001);
  EXPECT_FALSE(later.stopped || later.visual);
}

TEST_F(BoardTest, StoppingAClipStopsThePlayerAfterTheBoard) {
  cache_clip("k1");
  // The sound is there to show that the state sent at the end still names it.
  store(R"([{"id":"p","name":"P","kind":"clip","clip":"k1","sound":"s","at":[0,0],"size":1,"entry":"none"}])");
  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  stop(state);
  // The player is told to stop here, unlike when a clip is replaced or ends by itself.
  EXPECT_EQ(links->clip_stops, 1);
  EXPECT_FALSE(links->power_clips.back());
  EXPECT_EQ(states().back(), state_json("p", false, 0, R"("s")"));
  stop(state);  // nothing runs: nothing happens
  // One state for the start and one for the first stop.
  EXPECT_EQ(states().size(), 2u);
}

TEST_F(BoardTest, ThePositionFollowsTheStoredOrder) {
  // Positions count from 0, so this is the second default power; no list is stored yet.
  EXPECT_EQ(id_at(state, 1), "x3");
  store("[" + std::string(kCardX2) + "]");
  EXPECT_EQ(id_at(state, 0), "c");
  // One power is stored, so position 1 lies past the end and gives none instead of failing.
  EXPECT_EQ(id_at(state, 1), std::nullopt);
}

// Calls play_shipped directly: it needs only the links, and no power on the board.
TEST_F(BoardTest, AShippedClipIsCopiedOnlyWhenItsSizeDiffers) {
  const auto shipped = dir.path() / "shipped.mp4";
  std::ofstream(shipped) << "shipped clip";
  EXPECT_EQ(play_shipped(*links, "gift-1", shipped, Source::Show), std::nullopt);
  EXPECT_EQ(*base::read_file(*links->clips / "gift-1.mp4"), "shipped clip");
  // The part file was renamed to the final name, so none is left behind.
  EXPECT_FALSE(std::filesystem::exists(*links->clips / "gift-1.part"));
  EXPECT_EQ(links->plays.back(), (std::pair{clip_path("gift-1"), true}));

  // Both texts are 12 bytes long, and play_shipped compares sizes only, so the cached one
  // survives.
  cache_clip("gift-1", "other bytes!");  // the same size: kept as it is
  EXPECT_EQ(play_shipped(*links, "gift-1", shipped, Source::Show), std::nullopt);
  EXPECT_EQ(*base::read_file(*links->clips / "gift-1.mp4"), "other bytes!");

  links->player = false;
  // The clip is cached and the sizes match, so the missing player is what refuses it.
  EXPECT_EQ(play_shipped(*links, "gift-1", shipped, Source::Show), "not_ready");
  links->clips.reset();
  // The folder is checked before the player, so its error code comes back although the player is
  // missing too.
  EXPECT_EQ(play_shipped(*links, "gift-1", shipped, Source::Show), "cache");
}

}  // namespace
}  // namespace powers::testing
