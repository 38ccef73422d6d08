// The director's script and the forced-channel record it changes.
#include "core/fx_forced.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "director_fixtures.hpp"

namespace {

using namespace core::fx_channels;
using core::face_fx::MomentKind;
using FlyerOverride = core::flyers::Override;
namespace director = core::world_director;

using Result = std::expected<std::uint64_t, std::string>;
// The count is of script lines carried out. Blank lines and comments add nothing, but a line such
// as `auto lasers` counts even when there is no entry to remove.
Result applied(std::uint64_t count) { return count; }
Result failed(std::string text) { return std::unexpected(std::move(text)); }

// An empty seed means that no camera trick was named. `start` is the beat at which the line was
// applied.
ForcedChannel entry(std::optional<std::uint64_t> seed, float level, float start, bool on) {
  ForcedChannel made;
  made.seed = seed;
  made.level = level;
  made.start = start;
  made.on = on;
  return made;
}

// Whole maps are compared, so an entry too many fails as surely as a missing one. The order in
// which a test lists its entries does not matter.
void expect_entries(const Forced& forced, const std::map<Channel, ForcedChannel>& entries) {
  EXPECT_EQ(forced.channels, entries);
}

// PaletteOverride::None is the state before any palette line; Auto is a recorded release with its
// own beat. The two must not be confused here.
void expect_untouched(const Forced& forced) {
  EXPECT_TRUE(forced.channels.empty());
  EXPECT_EQ(forced.palette, PaletteOverride::None);
  EXPECT_TRUE(forced.moments.empty());
  EXPECT_TRUE(forced.eye_cues.empty());
  EXPECT_FALSE(forced.swap);
  EXPECT_TRUE(std::holds_alternative<director::Auto>(forced.world.link));
  EXPECT_EQ(forced.flyers, FlyerOverride{});
}

// The beat is fixed at 10 because the table below applies each script at that beat.
void expect_pinned(const Forced& forced, std::uint64_t set) {
  EXPECT_EQ(forced.palette, PaletteOverride::Pinned);
  EXPECT_EQ(forced.palette_set, set);
  EXPECT_EQ(forced.palette_beat, 10.0f);
}

void expect_wpal_refused(const Forced& forced) { EXPECT_EQ(forced.palette, PaletteOverride::None); }

// `check` also runs for scripts that fail, since the lines before the failing one keep their
// effect.
struct Case {
  std::string name;
  std::string script;
  Result result;
  std::function<void(const Forced&)> check;
};

// Every script is applied at beat 10 to a fresh record.
TEST(ForcedApply, ScriptsGiveTheirRecordCountAndError) {
  const std::vector<Case> cases{
      {"comments and blank lines", "# a comment\n\n   \n\t# another\n", applied(0), expect_untouched},
      {"a last line without a line feed", "on glitch\noff lasers", applied(2),
       [](const Forced& f) {
         // With no number given, the level is 1, for `off` as well as for `on`.
         expect_entries(f, {{Channel::Glitch, entry({}, 1, 10, true)}, {Channel::Lasers, entry({}, 1, 10, false)}});
       }},
      {"CRLF lines", "on glitch 0.5\r\noff lasers\r\n", applied(2),
       [](const Forced& f) {
         // The carriage return has to go as white space. Left on, it would make `lasers` an
         // unknown channel and spoil the number, so that 0.5 would become the default 1.
         expect_entries(f, {{Channel::Glitch, entry({}, 0.5, 10, true)}, {Channel::Lasers, entry({}, 1, 10, false)}});
       }},
      {"Unicode white space trims and splits", "\u3000on\u00a0grid\u2003+0.25 \u00a0", applied(1),
       [](const Forced& f) {
         // The line uses an ideographic space, no-break spaces and an em space, so splitting on
         // ASCII blanks alone would not find the words. A plus sign before the level is accepted.
         expect_entries(f, {{Channel::Grid, entry({}, 0.25, 10, true)}});
       }},
      {"a level and a trick", "on camera 1.5 dolly", applied(1),
       [](const Forced& f) {
         // The trick is stored as its seed, 6 for `dolly`.
         expect_entries(f, {{Channel::Camera, entry(6, 1.5, 10, true)}});
       }},
      {"a trick word in third place is no number and no trick", "on camera dolly", applied(1),
       [](const Forced& f) {
         // The third word is read only as a level and the fourth only as a trick. `dolly` in third
         // place thus gives the default level 1 and no seed.
         expect_entries(f, {{Channel::Camera, entry({}, 1, 10, true)}});
       }},
      {"words after the fourth are ignored", "off camera 0 arc and more", applied(1),
       [](const Forced& f) {
         expect_entries(f, {{Channel::Camera, entry(9, 0, 10, false)}});
       }},
      {"the level is held to 0..2", "on glitch 3\non grid -1", applied(2),
       [](const Forced& f) {
         // 3 comes down to 2 and -1 goes up to 0; neither is an error.
         expect_entries(f, {{Channel::Grid, entry({}, 0, 10, true)}, {Channel::Glitch, entry({}, 2, 10, true)}});
       }},
      {"nan and overflowing numbers count as none", "on glitch nan\non grid 1e99\non skin 0.5x", applied(3),
       [](const Forced& f) {
         // A number that cannot be used gives level 1, not the nearest limit: 1e99 does not become
         // 2, and `0.5x` is not read as 0.5.
         expect_entries(f, {{Channel::Grid, entry({}, 1, 10, true)},
                            {Channel::Glitch, entry({}, 1, 10, true)},
                            {Channel::Skin, entry({}, 1, 10, true)}});
       }},
      {"a later entry replaces the earlier", "on camera 0.5 punch\noff camera", applied(2),
       [](const Forced& f) {
         // Nothing carries over from the earlier line: the level goes from 0.5 back to 1 and the
         // seed of `punch` is dropped.
         expect_entries(f, {{Channel::Camera, entry({}, 1, 10, false)}});
       }},
      {"on eyes cues a look and makes no entry", "on eyes", applied(1),
       [](const Forced& f) {
         EXPECT_TRUE(f.channels.empty());
         // The cue is just the beat at which the look was asked for.
         EXPECT_EQ(f.eye_cues, std::vector<float>{10});
       }},
      {"off eyes is an entry", "off eyes", applied(1),
       [](const Forced& f) {
         expect_entries(f, {{Channel::Eyes, entry({}, 1, 10, false)}});
       }},
      {"auto removes an entry, or nothing", "on grid\nauto grid\nauto lasers", applied(3),
       [](const Forced& f) { EXPECT_TRUE(f.channels.empty()); }},
      {"fire with and without a size", "fire explode\nfire twist 5\nfire ripple 0.5", applied(3),
       [](const Forced& f) {
         // The size follows the same rule as a level: 1 when absent and at most 2, so 5 becomes 2.
         EXPECT_EQ(f.moments,
                   (std::vector<FiredMoment>{
                       {10, MomentKind::Explode, 1}, {10, MomentKind::Twist, 2}, {10, MomentKind::Ripple, 0.5}}));
       }},
      {"swap takes the second word", "swap model_b later", applied(1),
       [](const Forced& f) {
         EXPECT_EQ(f.swap, "model_b");
         EXPECT_EQ(f.swap_beat, 10.0f);
       }},
      {"wpal +3", "wpal +3", applied(1), [](const Forced& f) { expect_pinned(f, 3); }},
      {"wpal 0003", "wpal 0003", applied(1), [](const Forced& f) { expect_pinned(f, 3); }},
      {"wpal 2^64 - 1", "wpal 18446744073709551615", applied(1),
       [](const Forced& f) { expect_pinned(f, 18446744073709551615ull); }},
      {"wpal auto", "wpal auto", applied(1),
       [](const Forced& f) {
         EXPECT_EQ(f.palette, PaletteOverride::Auto);
         EXPECT_EQ(f.palette_beat, 10.0f);
       }},
      {"wpal 2^64", "wpal 18446744073709551616",
       failed("director: wpal needs a set number or auto, got `18446744073709551616`"), expect_wpal_refused},
      {"wpal -1", "wpal -1", failed("director: wpal needs a set number or auto, got `-1`"), expect_wpal_refused},
      {"wpal +", "wpal +", failed("director: wpal needs a set number or auto, got `+`"), expect_wpal_refused},
      {"wpal ++3", "wpal ++3", failed("director: wpal needs a set number or auto, got `++3`"), expect_wpal_refused},
      {"wpal letters", "wpal three", failed("director: wpal needs a set number or auto, got `three`"),
       expect_wpal_refused},
      {"wpal without a set", "wpal", failed("director: wpal needs a set number or auto, got ``"), expect_wpal_refused},
      {"auto all leaves no palette override alone", "auto all", applied(1), expect_untouched},
      {"a failing middle line", "on grid\nbogus line here\non lasers", failed("director: bad line `bogus line here`"),
       [](const Forced& f) {
         // The script stops at the first bad line. `grid` stays, `lasers` is never reached, and
         // the error takes the place of the count.
         expect_entries(f, {{Channel::Grid, entry({}, 1, 10, true)}});
       }},
      {"eyes without look", "eyes blink", failed("director: bad line `eyes blink`"), expect_untouched},
      {"eyes alone", "  eyes  ", failed("director: bad line `eyes`"), expect_untouched},
      {"swap without a name", "swap", failed("director: bad line `swap`"), expect_untouched},
      {"verbs are case-sensitive", "On grid", failed("director: bad line `On grid`"), expect_untouched},
      {"on an unknown channel", "on sparkle", failed("director: unknown channel `sparkle`"), expect_untouched},
      {"off without a channel", "off", failed("director: unknown channel ``"), expect_untouched},
      {"auto an unknown channel", "auto everything", failed("director: unknown channel `everything`"),
       expect_untouched},
      {"an unknown trick leaves the entry set", "on camera 1 zoom", failed("director: unknown camera trick `zoom`"),
       [](const Forced& f) {
         // The entry is stored before the trick word is looked up, so it remains, without a seed,
         // after the error.
         expect_entries(f, {{Channel::Camera, entry({}, 1, 10, true)}});
       }},
      {"fire an unknown moment", "fire boom", failed("director: unknown moment `boom`"), expect_untouched},
      {"world without an argument", "world", failed("director: `world` needs next|hold|auto|face|<world>"),
       expect_untouched},
      {"flyers burst", "flyers burst 20", applied(1),
       [](const Forced& f) {
         // A burst of 20 is held to 16, and the 10 is the beat.
         EXPECT_EQ(f.flyers, (FlyerOverride{FlyerOverride::Verb::Burst, 16, 10}));
       }},
      {"flyers with an unknown verb", "flyers fly 2",
       failed("director: unknown flyers verb `fly` (on, off, burst, auto)"), expect_untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case keeps one script's entries out of the next.
    Forced forced;
    EXPECT_EQ(forced.apply(c.script, 10.0f), c.result);
    c.check(forced);
  }
}

TEST(ForcedApply, FiredMomentsKeepEightAndForgetThoseSixteenBeatsOld) {
  Forced forced;
  // Nine are fired at one beat, so it is the limit of eight that drops one here, not age.
  for (int n = 0; n < 9; ++n) ASSERT_EQ(forced.apply("fire explode", 4.0f), applied(1));
  EXPECT_EQ(forced.moments.size(), 8u);
  ASSERT_EQ(forced.apply("fire implode 0.5", 19.5f), applied(1));
  EXPECT_EQ(forced.moments.size(), 8u) << "15.5 beats on the eight stay, and the oldest makes room";
  // At beat 20 the moments from beat 4 are exactly 16 beats old and go. The one from 19.5 stays.
  ASSERT_EQ(forced.apply("fire sweep", 20.0f), applied(1));
  EXPECT_EQ(forced.moments,
            (std::vector<FiredMoment>{{19.5f, MomentKind::Implode, 0.5f}, {20.0f, MomentKind::Sweep, 1.0f}}));
  // A moment fired later than the beat asked goes too (the show jumped back).
  ASSERT_EQ(forced.apply("fire transition", 19.0f), applied(1));
  // Asked at beat 19, both 19.5 and 20 lie ahead, so only the new moment is left.
  EXPECT_EQ(forced.moments, (std::vector<FiredMoment>{{19.0f, MomentKind::Transition, 1.0f}}));
}

TEST(ForcedApply, EyeLookCuesDropLaterOnesAndKeepEight) {
  Forced forced;
  ASSERT_EQ(forced.apply("eyes look\n", 10.0f), applied(1));
  ASSERT_EQ(forced.apply("on eyes", 30.0f), applied(1));
  ASSERT_EQ(forced.apply("eyes look", 20.0f), applied(1));
  // Asking at 20 drops the cue from 30. The cue from 10 was 20 beats old when 30 was added and
  // still stayed, so cues have no age limit as moments do.
  EXPECT_EQ(forced.eye_cues, (std::vector<float>{10, 20}));
  for (int n = 0; n < 10; ++n) ASSERT_EQ(forced.apply("eyes look", 40.0f + static_cast<float>(n)), applied(1));
  // With 10 and 20 there are twelve cues in all; the last eight start at 42.
  EXPECT_EQ(forced.eye_cues, (std::vector<float>{42, 43, 44, 45, 46, 47, 48, 49}));
}

TEST(ForcedApply, AutoAllReleasesEverythingAtTheBeat) {
  Forced forced;
  // Each line sets a different part of the record, so the release below has something to undo in
  // all of them.
  ASSERT_EQ(forced.apply("on grid\noff lasers 0.3\nwpal 4\nflyers on 5\nworld hold", 8.0f), applied(5));
  ASSERT_TRUE(std::holds_alternative<director::Hold>(forced.world.link));
  ASSERT_EQ(forced.apply("auto all", 12.0f), applied(1));
  EXPECT_TRUE(forced.channels.empty());
  // The pinned palette turns to Auto and not to None, because there was an override to release. On
  // a fresh record `auto all` leaves None.
  EXPECT_EQ(forced.palette, PaletteOverride::Auto);
  EXPECT_EQ(forced.palette_beat, 12.0f);
  EXPECT_EQ(forced.flyers, FlyerOverride{});
  ASSERT_TRUE(std::holds_alternative<director::Release>(forced.world.link));
  EXPECT_EQ(std::get<director::Release>(forced.world.link).at, 3.0f) << "beat 12 is bar 3";
  // A second release finds the world already released and sets its link to plain Auto, while the
  // palette beat moves on to 13.
  ASSERT_EQ(forced.apply("auto all", 13.0f), applied(1));
  EXPECT_TRUE(std::holds_alternative<director::Auto>(forced.world.link));
  EXPECT_EQ(forced.palette_beat, 13.0f);
}

// A refused world line leaves the world automatic: the schedule shows at once.
TEST(ForcedApply, ARefusedWorldLineHandsTheStageBackToTheSchedule) {
  const director::WorldDirector director;
  const director::Roster roster = core_test::roster_of({1, 4, 3});
  Forced forced;
  ASSERT_EQ(forced.apply("world hold\nworld w2", 40.0f), applied(2));
  // At beat 300, long after the lines at beat 40, the chosen world still shows. This makes sure
  // there is a hold for the refused line to end.
  const auto held = director::now(director, 5, roster, forced.world, 300.0f);
  ASSERT_EQ(held.kind, director::SegmentKind::World);
  ASSERT_EQ(held.index, 2u);
  // The blanks after `world` are trimmed, so the line has no argument.
  EXPECT_EQ(forced.apply("on grid\nworld   \non lasers", 44.0f),
            failed("director: `world` needs next|hold|auto|face|<world>"));
  // The line fails and yet changes the record: the earlier hold is gone.
  EXPECT_TRUE(std::holds_alternative<director::Auto>(forced.world.link));
  for (const float beat : {44.0f, 45.0f, 300.0f}) {
    // The beats cover the moment of the refusal, the one after it and the far beat at which the
    // world was held before.
    EXPECT_EQ(director::now(director, 5, roster, forced.world, beat), director::auto_at(director, 5, roster, beat));
  }
}

TEST(ForcedForce, SetsOrReplacesAnEntryWithoutASeed) {
  Forced forced;
  ASSERT_EQ(forced.apply("on camera 0.5 arc", 2.0f), applied(1));
  forced.force(Channel::Camera, false, 7.0f, 3.0f);
  forced.force(Channel::ModelOff, true, -1.0f, 4.0f);
  // Forcing holds the level to 0..2 as a script does, so 7 becomes 2 and -1 becomes 0. The seed 9
  // left by `arc` is cleared.
  expect_entries(forced, {{Channel::ModelOff, entry({}, 0, 4, true)}, {Channel::Camera, entry({}, 2, 3, false)}});
}

TEST(CameraTrickWords, StoreTheirSeeds) {
  // Zero is a real seed, so callers must test whether the optional holds a value, not whether the
  // number is zero.
  EXPECT_EQ(camera_trick_seed("punch"), 0u);
  EXPECT_EQ(camera_trick_seed("push"), 4u);
  EXPECT_EQ(camera_trick_seed("dolly"), 6u);
  EXPECT_EQ(camera_trick_seed("arc"), 9u);
  EXPECT_EQ(camera_trick_seed("Arc"), std::nullopt);
  EXPECT_EQ(camera_trick_seed(""), std::nullopt);
}

}  // namespace
