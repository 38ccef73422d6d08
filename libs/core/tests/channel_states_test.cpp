// The channel states at a beat, the camera tricks, the grid's visibility
// and the palette rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>

#include "core/beat_clock.hpp"
#include "core/fx_eyes.hpp"
#include "core/fx_palette.hpp"
#include "core/fx_plan.hpp"
#include "core/fx_states.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace core::fx_channels;
using PlannedRun = core::fx_channels::Run;  // gtest's fixtures have a Run of their own

using test_support::kInf;
constexpr std::uint64_t kChannelsSeed = 3;

// These are the defaults with only the switch turned on. Tests that need Prism or Eyes push them
// onto the list themselves.
Channels enabled_channels() {
  Channels channels;
  channels.enabled = true;
  return channels;
}

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. After a refused script the test therefore runs on with whatever
// `forced` holds.
Forced forced_by(const std::string& script, float beat) {
  Forced forced;
  EXPECT_TRUE(forced.apply(script, beat).has_value()) << script;
  return forced;
}

// The enum's number is the index into the shape's names, so both must keep the same order. Tests
// use the name to build script commands for a channel that the plan picked.
std::string name_of(Channel channel) {
  return std::string(json::shape<Channel>.names[static_cast<std::size_t>(channel)]);
}

// The reference points into `states`. Callers that pass the result of `channels_at` directly must
// copy the state or a field within the same statement, since the temporary array is gone after it.
const ChannelState& of(const ChannelStates& states, Channel channel) {
  return states[static_cast<std::size_t>(channel)];
}

// The first run of the plan whose channel cools down for a while after it.
PlannedRun run_with_a_cooldown(const Plan& plan) {
  // Asking for more than one bar of cooldown leaves at least two whole bars, so a beat shortly
  // after the end is surely still before `ready`. Eyes is skipped because its state comes from
  // `eyes_state`. If nothing fits, the test fails but the caller continues with an empty run.
  for (const PlannedRun& run : plan.runs)
    if (run.ready > run.end + 1 && run.channel != Channel::Eyes) return run;
  ADD_FAILURE() << "no run with a cooldown";
  return {};
}

TEST(ChannelsAt, GivesEveryChannelInNumberOrder) {
  const ChannelStates states = channels_at(enabled_channels(), kChannelsSeed, {}, 37.0f, 0.0f);
  for (std::size_t n = 0; n < kChannelCount; ++n) EXPECT_EQ(states[n].channel, static_cast<Channel>(n));
  EXPECT_EQ(of(states, Channel::Glitch).band, core::visuals::Band::High);
  EXPECT_EQ(of(states, Channel::SpaceGlitch).kick, 1.0f);
}

TEST(ChannelsAt, ANegativeBeatReadsBarZero) {
  const Channels channels = enabled_channels();
  const Plan first = plan(channels, kChannelsSeed, 0);
  const ChannelStates states = channels_at(channels, kChannelsSeed, {}, -3.0f, 0.0f);
  // Without this an empty first phrase would let the loop below pass without checking anything.
  ASSERT_FALSE(first.phrases.front().channels.empty());
  for (const Channel channel : first.phrases.front().channels) {
    const ChannelState& state = of(states, channel);
    EXPECT_EQ(state.status, Status::Running);
    EXPECT_EQ(state.start, 0u);
    EXPECT_EQ(state.level, 0.0f);
    EXPECT_EQ(state.progress, 0.0f);
  }
}

TEST(ChannelsAt, AnEndedRunCoolsWithItsNumbersUntilItsReadyBar) {
  const Channels channels = enabled_channels();
  const PlannedRun run = run_with_a_cooldown(plan(channels, kChannelsSeed, 200));
  // One beat into the first bar after the run: a run that ends at bar 10 is asked at beat 41.
  const float after = 4.0f * static_cast<float>(run.end) + 1.0f;
  const ChannelState state = of(channels_at(channels, kChannelsSeed, {}, after, 0.0f), run.channel);
  EXPECT_EQ(state.status, Status::Cooling);
  EXPECT_EQ(state.level, 0.0f);
  EXPECT_EQ(state.hash, run.hash);
  EXPECT_EQ(std::tie(state.start, state.end, state.ready, state.index),
            std::tie(run.start, run.end, run.ready, run.index));
  EXPECT_EQ(state.intensity, run.intensity);
  // `ready` is the first bar that no longer cools, so half a beat before it must still report
  // Cooling.
  const float ready = 4.0f * static_cast<float>(run.ready);
  EXPECT_EQ(of(channels_at(channels, kChannelsSeed, {}, ready - 0.5f, 0.0f), run.channel).status, Status::Cooling);
}

TEST(ChannelsAt, ARunFadesInAndOutOverItsFadeBeats) {
  const Channels channels = enabled_channels();
  const PlannedRun run = run_with_a_cooldown(plan(channels, kChannelsSeed, 200));
  const float start = 4.0f * static_cast<float>(run.start);
  const float end = 4.0f * static_cast<float>(run.end);
  // The lambda returns the float by value, so nothing refers to the temporary states after the
  // call.
  const auto level = [&](float beat) {
    return of(channels_at(channels, kChannelsSeed, {}, beat, 0.0f), run.channel).level;
  };
  // The checks need a run at least two fades long, or the fade out would begin before the fade in
  // is done. With a fade of 1 beat the level is 0 at the start, 0.5 half a beat later, 1 after one
  // beat, and 0.5 again half a beat before the end.
  const float fade = channels.cfg(run.channel).fade_beats;
  EXPECT_EQ(level(start), 0.0f);
  EXPECT_FLOAT_EQ(level(start + fade / 2.0f), 0.5f);
  EXPECT_EQ(level(start + fade), 1.0f);
  EXPECT_FLOAT_EQ(level(end - fade / 2.0f), 0.5f);
  EXPECT_EQ(of(channels_at(channels, kChannelsSeed, {}, (start + end) / 2.0f, 0.0f), run.channel).progress, 0.5f);
}

TEST(ChannelsAt, AForcedOnChannelWithoutARunRisesOverItsFade) {
  Channels channels = enabled_channels();
  // Weight zero keeps the planner from giving Camera a run, so the level can come only from the
  // forced entry.
  channels.keys[Channel::Camera].weight = 0.0f;
  const Forced forced = forced_by("on camera 0.7 push", 8.0f);
  // The entry starts at beat 8 and fades over one beat: 8.5 gives 0.5 and 9 gives 1. A beat before
  // the entry already reports ForcedOn, but at level 0. The damping of 0.9 passed below must not
  // lower any of these.
  for (const auto& [beat, level] :
       std::vector<std::pair<float, float>>{{7.0f, 0.0f}, {8.0f, 0.0f}, {8.5f, 0.5f}, {9.0f, 1.0f}, {400.0f, 1.0f}}) {
    SCOPED_TRACE(beat);
    const ChannelState state = of(channels_at(channels, kChannelsSeed, forced, beat, 0.9f), Channel::Camera);
    EXPECT_EQ(state.status, Status::ForcedOn);
    EXPECT_FLOAT_EQ(state.level, level);
    EXPECT_FLOAT_EQ(state.intensity, 0.7f);
    // With no run to take numbers from, the hash is 4 and size and speed are 1.
    EXPECT_EQ(state.hash, 4u);
    EXPECT_EQ(state.size, 1.0f);
    EXPECT_EQ(state.speed, 1.0f);
  }
}

TEST(ChannelsAt, AForcedOnChannelKeepsARunningRunsLevelAndSize) {
  const Channels channels = enabled_channels();
  const PlannedRun run = run_with_a_cooldown(plan(channels, kChannelsSeed, 200));
  // The middle bar is (start + end) / 2 and a bar has 4 beats, hence the factor 2: a run over bars
  // 8 to 16 is asked at beat 48.
  const float middle = 2.0f * static_cast<float>(run.start + run.end);
  const Forced forced = forced_by("on " + name_of(run.channel) + " 0.2", middle);
  const ChannelState state = of(channels_at(channels, kChannelsSeed, forced, middle, 0.0f), run.channel);
  EXPECT_EQ(state.status, Status::ForcedOn);
  // The entry begins at this very beat, so its own fade is still at 0. The state takes the run's
  // level of 1 instead, which keeps a visible channel from dropping out when it is forced on.
  EXPECT_EQ(state.level, 1.0f) << "the run's level, above the entry's fade";
  EXPECT_EQ(state.size, run.size);
  EXPECT_EQ(state.hash, run.hash);
  EXPECT_FLOAT_EQ(state.intensity, 0.2f);
  // Two beats past the end the run no longer lends its size, and the forced state falls back to
  // size 1.
  const float after = 4.0f * static_cast<float>(run.end) + 2.0f;
  EXPECT_EQ(of(channels_at(channels, kChannelsSeed, forced, after, 0.0f), run.channel).size, 1.0f);
}

TEST(ChannelsAt, AnOffEntryFadesTheLevelOut) {
  const Channels channels = enabled_channels();
  const PlannedRun run = run_with_a_cooldown(plan(channels, kChannelsSeed, 200));
  const float middle = 2.0f * static_cast<float>(run.start + run.end);
  const Forced forced = forced_by("off " + name_of(run.channel), middle);
  const float fade = channels.cfg(run.channel).fade_beats;
  // The `auto` return type drops the reference and yields a copy, which outlives the temporary
  // states.
  const auto state = [&](float beat) {
    return of(channels_at(channels, kChannelsSeed, forced, beat, 1.0f), run.channel);
  };
  // Full damping is passed in, and the level is still 1: a channel with an off entry is not damped
  // either, so only the entry's fade lowers it.
  EXPECT_EQ(state(middle).level, 1.0f) << "undamped";
  EXPECT_FLOAT_EQ(state(middle + fade / 2.0f).level, 0.5f);
  EXPECT_EQ(state(middle + fade).level, 0.0f);
  // The off entry works through the level alone. The run keeps its status, so code that looks only
  // at the status would still take the channel as running.
  EXPECT_EQ(state(middle + fade).status, Status::Running);
}

TEST(ChannelsAt, DampingTurnsChannelsDownByTheirWeightsButNotForcedOnes) {
  Channels channels = enabled_channels();
  channels.list.push_back(Channel::Prism);
  const Forced forced = forced_by("on moments 0.5\noff orbit", 0.0f);
  int compared = 0;
  // Steps of 3.5 beats are exact in a float and land on different places within the bar, so fades
  // as well as full levels get compared.
  for (float beat = 0.0f; beat < 400.0f; beat += 3.5f) {
    const ChannelStates plain = channels_at(channels, kChannelsSeed, forced, beat, 0.0f);
    const ChannelStates damped = channels_at(channels, kChannelsSeed, forced, beat, 1.0f);
    const ChannelStates over = channels_at(channels, kChannelsSeed, forced, beat, 7.0f);
    EXPECT_EQ(damped, over) << "damping is held to 0..1";
    for (std::size_t n = 0; n < kChannelCount; ++n) {
      const auto channel = static_cast<Channel>(n);
      const float level = plain[n].level;
      // Zero stands for the channels that no branch below catches: at full damping they must go
      // dark. Aura keeps a quarter, so a level of 0.8 becomes 0.2.
      float kept = 0.0f;
      // `contains` is true for off entries too, so both moments and orbit must keep their plain
      // level here.
      if (forced.channels.contains(channel))
        kept = level;
      else if (channel == Channel::Aura)
        kept = 0.25f * level;
      else if (damping_weight(channel) == 1.0f)
        kept = level;
      EXPECT_EQ(damped[n].level, kept) << n << " at " << beat;
      // Levels of zero match under any weight, so the test counts the levels above zero and later
      // asks for more than 100 of them.
      compared += level > 0.0f;
    }
  }
  EXPECT_GT(compared, 100);
  // The loop above takes its expectation from `damping_weight` itself and would follow a changed
  // weight. These checks pin the channels that must keep their full level.
  for (const Channel channel : {Channel::Grid, Channel::Lasers, Channel::Glasses, Channel::Bursts, Channel::Orbit,
                                Channel::InnerRays, Channel::Prism})
    EXPECT_EQ(damping_weight(channel), 1.0f);
}

TEST(ChannelsAt, NotEnabledEveryChannelIsIdleWhateverIsForced) {
  const Channels channels;
  const Forced forced = forced_by("on grid 2\non eyes\noff lasers\non camera 1 arc", 4.0f);
  for (const float beat : {0.0f, 4.0f, 17.0f, 900.0f}) {
    const ChannelStates states = channels_at(channels, kChannelsSeed, forced, beat, 0.5f);
    for (std::size_t n = 0; n < kChannelCount; ++n) {
      const auto channel = static_cast<Channel>(n);
      // Everything but the channel, kick and band must stay at its default. Those two come from
      // the configuration even when nothing is enabled.
      ChannelState idle;
      idle.channel = channel;
      idle.kick = channels.cfg(channel).kick;
      idle.band = channels.cfg(channel).band;
      EXPECT_EQ(states[n], idle) << n;
    }
  }
}

TEST(ChannelsAt, TheTopOfTheBarRangeIsAnsweredAsBeatZero) {
  Channels channels = enabled_channels();
  channels.list.push_back(Channel::Eyes);
  const Forced forced = forced_by("on grid\neyes look", 0.0f);
  const ChannelStates zero = channels_at(channels, kChannelsSeed, forced, 0.0f, 0.3f);
  // 4294967040 is the largest float below 2^32, so the middle beat falls on the highest bar that a
  // float can name in 32 bits. Infinity and the largest float lie beyond that range, and all three
  // must give the states of beat 0.
  for (const float beat : {kInf, 4.0f * 4294967040.0f, std::numeric_limits<float>::max()})
    EXPECT_EQ(channels_at(channels, kChannelsSeed, forced, beat, 0.3f), zero);
}

TEST(ChannelsAt, TheEyesChannelIsTheEyesState) {
  Channels channels = enabled_channels();
  channels.list.push_back(Channel::Eyes);
  const Forced forced = forced_by("eyes look", 30.0f);
  // Beat 0 lies before the forced look at beat 30, 33 shortly after it, and the rest long after.
  // The plan handed to `eyes_state` must reach the bar of the beat asked.
  for (const float beat : {0.0f, 33.0f, 100.0f, 513.0f, 1200.0f}) {
    const Plan whole = plan(channels, kChannelsSeed, core::bar_of_beat(beat));
    EXPECT_EQ(of(channels_at(channels, kChannelsSeed, forced, beat, 0.25f), Channel::Eyes),
              eyes_state(channels, whole, forced, beat, 0.25f));
  }
}

// The plan is read in place from a remembered walk: asks in any order, with
// other records pushing the walk out between them, give the same states.
TEST(ChannelsAt, AnyOrderOfAsksGivesTheSameStates) {
  Channels channels = enabled_channels();
  channels.list.push_back(Channel::Eyes);
  const Forced forced = forced_by("eyes look\non grid", 50.0f);
  std::vector<float> beats;
  // Steps of 37.25 beats give 54 asks, which fall on different fractions of a beat.
  for (float beat = 0.0f; beat < 2000.0f; beat += 37.25f) beats.push_back(beat);
  std::vector<ChannelStates> in_order;
  for (const float beat : beats) in_order.push_back(channels_at(channels, kChannelsSeed, forced, beat, 0.2f));
  // Testing before decrementing lets the unsigned index reach 0 without wrapping. The asks run
  // backwards, so each one needs an earlier bar than the one before it.
  for (std::size_t n = beats.size(); n-- > 0;) {
    for (std::uint64_t other = 100; other < 106; ++other) channels_at(channels, other, forced, beats[n], 0.2f);
    EXPECT_EQ(channels_at(channels, kChannelsSeed, forced, beats[n], 0.2f), in_order[n]) << beats[n];
  }
}

// ---- camera tricks ----

ChannelState camera(std::uint64_t hash, std::uint32_t index, float level, float progress, float size = 1.0f) {
  ChannelState state;
  state.channel = Channel::Camera;
  state.hash = hash;
  state.index = index;
  state.level = level;
  state.progress = progress;
  state.size = size;
  // The run starts at bar 10, which is beat 40, so a beat in the tests below is 40 plus the beats
  // into the run: 42 is two beats in.
  state.start = 10;
  return state;
}

// The last decimal digit of the hash decides: 0 to 3 punch, 4 and 5 push, 6 to 8 dolly, 9 arc. The
// largest tens value is 18446744073709551600, and adding 9 to it still fits in 64 bits.
TEST(CameraTrick, TheRunHashChoosesTheKind) {
  const std::vector<TrickKind> kinds{TrickKind::Punch, TrickKind::Punch, TrickKind::Punch, TrickKind::Punch,
                                     TrickKind::Push,  TrickKind::Push,  TrickKind::Dolly, TrickKind::Dolly,
                                     TrickKind::Dolly, TrickKind::Arc};
  for (const std::uint64_t tens : {0ull, 10ull, 18446744073709551600ull})
    for (std::uint64_t last = 0; last < 10; ++last)
      EXPECT_EQ(camera_trick(camera(tens + last, 0, 1, 0.5f), 41, 60).kind, kinds[last]) << tens + last;
}

// Hashes 0 to 9 reach every kind. The comparison is exact, because a trick at level 0 must not
// shift the picture even by a rounding error.
TEST(CameraTrick, LevelZeroLeavesTheCameraAlone) {
  for (std::uint64_t hash = 0; hash < 10; ++hash)
    for (const float beat : {40.0f, 40.03f, 41.5f, 42.0f, 47.0f})
      for (const float progress : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const CameraTrick trick = camera_trick(camera(hash, 1, 0.0f, progress), beat, 60.0f);
        EXPECT_EQ(trick.distance, 1.0f);
        EXPECT_EQ(trick.fov, 1.0f);
        EXPECT_EQ(trick.yaw, 0.0f);
        EXPECT_EQ(trick.offset, 0.0f);
      }
}

TEST(CameraTrick, EachKindMovesTheCameraItsWay) {
  struct Row {
    std::string name;
    ChannelState state;
    float beat;
    // The values stand in the order distance, fov, yaw, kind, offset. Distance and fov are
    // factors, where 1 means unchanged, while yaw and offset are added and rest at 0.
    CameraTrick expected;
  };
  // The fov that keeps a subject's size for a 60 degree camera moved to `distance`.
  const auto kept_fov = [](double distance) {
    // Half of 60 degrees is pi / 6. Its tangent is divided by the distance, turned back into a
    // full angle and given as a share of 60 degrees. At distance 1.7 that is about 37.5 degrees, a
    // factor of 0.625; moving in to 0.65 widens it to about 1.39.
    return static_cast<float>(2.0 * std::atan(std::tan(std::numbers::pi / 6.0) / distance) * 180.0 / std::numbers::pi /
                              60.0);
  };
  // Push and arc turn around on an odd run index, while the dolly turns on every third run, here
  // index 2. Level scales the movement: the arc at level 0.5 has half the yaw, 0.06 for 0.12, and
  // half the offset. Size is capped, so the punch with size 2 narrows the fov by 0.07 * 1.5 =
  // 0.105.
  const std::vector<Row> rows{
      {"punch at its peak, size held to 1.5",
       camera(0, 0, 1, 0, 2.0f),
       40.06f,
       {1, 1.0f - 0.07f * 1.5f, 0, TrickKind::Punch, 0}},
      {"punch between beats", camera(3, 0, 1, 0), 40.95f, {1, 1, 0, TrickKind::Punch, 0}},
      {"push half way", camera(4, 0, 1, 0.5f), 50, {1.0f - 0.14f, 1, 0, TrickKind::Push, 0}},
      {"push on an odd run", camera(5, 1, 1, 0.5f), 50, {1.0f + 0.14f, 1, 0, TrickKind::Push, 0}},
      {"dolly out", camera(6, 0, 1, 0), 42, {1.7f, kept_fov(1.7), 0, TrickKind::Dolly, 0}},
      {"dolly in on every third run",
       camera(16, 2, 1, 0),
       42 + 8,
       {1.0f - 0.35f, kept_fov(0.65), 0, TrickKind::Dolly, 0}},
      {"dolly at rest keeps its fov exactly", camera(8, 0, 1, 0), 45, {1, 1, 0, TrickKind::Dolly, 0}},
      {"arc half way", camera(9, 0, 1, 0.5f), 50, {1, 1, 0.12f, TrickKind::Arc, 0.05f}},
      {"arc on an odd run", camera(19, 3, 0.5f, 0.5f), 50, {1, 1, -0.06f, TrickKind::Arc, -0.025f}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CameraTrick trick = camera_trick(row.state, row.beat, 60.0f);
    EXPECT_EQ(trick.kind, row.expected.kind);
    EXPECT_NEAR(trick.distance, row.expected.distance, 1e-6f);
    EXPECT_NEAR(trick.fov, row.expected.fov, 2e-6f);
    EXPECT_NEAR(trick.yaw, row.expected.yaw, 1e-6f);
    EXPECT_NEAR(trick.offset, row.expected.offset, 1e-6f);
  }
}

// ---- grid visibility ----

TEST(GridVisibility, TheFirstPhraseShowsTheGrid) {
  // The phrase covers bars 0 to 4, so beat 16 is its very end. A phrase that starts at bar 0 keeps
  // the plain grid throughout.
  for (const float beat : {0.0f, 0.5f, 3.0f, 15.5f, 16.0f})
    EXPECT_EQ(grid_visibility(kChannelsSeed, 0, 4, beat), (GridVisibility{1.0f, 0.0f}));
}

TEST(GridVisibility, APhraseTakesOneOfFourShapesOneBeatInAndOneBeatOut) {
  std::set<std::pair<float, float>> shapes;
  // Starts begin at 1 because bar 0 is the fixed case above. Eight beats in, both one-beat fades
  // are out of the way and the phrase shows its full shape. Half a beat in, a part that changes is
  // half way, and a part that keeps its resting value has not moved.
  for (std::uint32_t start = 1; start < 200; ++start) {
    const float first = 4.0f * static_cast<float>(start);
    EXPECT_EQ(grid_visibility(kChannelsSeed, start, start + 4, first), (GridVisibility{1.0f, 0.0f}));
    const GridVisibility middle = grid_visibility(kChannelsSeed, start, start + 4, first + 8.0f);
    const GridVisibility half = grid_visibility(kChannelsSeed, start, start + 4, first + 0.5f);
    const GridVisibility last = grid_visibility(kChannelsSeed, start, start + 4, first + 16.0f);
    EXPECT_EQ(last, (GridVisibility{1.0f, 0.0f})) << "out by the phrase's end";
    EXPECT_EQ(half.grid, middle.grid == 0.0f ? 0.5f : 1.0f);
    EXPECT_EQ(half.second, middle.second == 1.0f ? 0.5f : 0.0f);
    shapes.insert({middle.grid, middle.second});
  }
  // Comparing the whole set demands that all four combinations turn up among the 199 phrases and
  // that no in-between value does.
  EXPECT_EQ(shapes, (std::set<std::pair<float, float>>{{1, 0}, {0, 0}, {0, 1}, {1, 1}}));
}

// ---- palettes ----

Palettes rotating(float fade_beats = 1.0f) {
  Palettes palettes;
  palettes.enabled = true;
  palettes.fade_beats = fade_beats;
  return palettes;
}

// The first bar at which the palette moves on.
std::uint32_t first_boundary(const Palettes& palettes, std::uint64_t seed) {
  // The search asks only at bar starts. At a boundary the pair of sets changes while the blend is
  // 0, so comparing the whole result catches it at once.
  const auto first = palette_at(palettes, seed, 0.0f);
  for (std::uint32_t bar = 1; bar < 100; ++bar)
    if (palette_at(palettes, seed, 4.0f * static_cast<float>(bar)) != first) return bar;
  ADD_FAILURE() << "the palette never moves";
  return 0;
}

// A negative beat gives no palette, unlike `channels_at`, which reads it as bar zero. Beat 0
// itself already has one.
TEST(PaletteAt, NothingWithoutRotationSetsLengthsOrForANegativeBeat) {
  Palettes no_sets = rotating();
  no_sets.sets.clear();
  Palettes no_lengths = rotating();
  no_lengths.bars = {0, 0};
  EXPECT_EQ(palette_at(Palettes{}, kChannelsSeed, 10.0f), std::nullopt);
  EXPECT_EQ(palette_at(no_sets, kChannelsSeed, 10.0f), std::nullopt);
  EXPECT_EQ(palette_at(no_lengths, kChannelsSeed, 10.0f), std::nullopt);
  EXPECT_EQ(palette_at(rotating(), kChannelsSeed, -0.5f), std::nullopt);
  EXPECT_NE(palette_at(rotating(), kChannelsSeed, 0.0f), std::nullopt);
}

TEST(PaletteAt, OneSetIsAlwaysThatSet) {
  Palettes one = rotating();
  // With a single set, a boundary has no other set to move to, so both ends of the blend must stay
  // at position 0.
  one.sets.resize(1);
  for (float beat = 0.0f; beat < 600.0f; beat += 0.75f) {
    const auto blend = palette_at(one, kChannelsSeed, beat);
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->from, 0u) << beat;
    EXPECT_EQ(blend->to, 0u) << beat;
  }
}

TEST(PaletteAt, TheFirstSegmentHoldsThenEachBoundaryFadesAcross) {
  for (const std::uint64_t seed : {std::uint64_t{0}, kChannelsSeed, std::uint64_t{0xFEED}}) {
    SCOPED_TRACE(seed);
    const Palettes palettes = rotating(2.0f);
    const std::uint32_t bar = first_boundary(palettes, seed);
    const auto first = palette_at(palettes, seed, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->from, first->to);
    EXPECT_EQ(first->blend, 1.0f);
    // Just before the boundary the first segment is still unchanged, so the fade starts on the
    // boundary and not ahead of it.
    EXPECT_EQ(palette_at(palettes, seed, 4.0f * static_cast<float>(bar) - 0.01f), first);
    const float boundary = 4.0f * static_cast<float>(bar);
    const auto at = palette_at(palettes, seed, boundary);
    ASSERT_TRUE(at);
    // The new segment starts from the set that was showing, so with blend 0 the picture does not
    // jump at the boundary.
    EXPECT_EQ(at->from, first->to);
    EXPECT_NE(at->to, at->from);
    EXPECT_EQ(at->blend, 0.0f);
    EXPECT_EQ(palette_at(palettes, seed, boundary + 1.0f)->blend, 0.5f);
    EXPECT_EQ(palette_at(palettes, seed, boundary + 2.0f)->blend, 1.0f);
    EXPECT_EQ(palette_at(rotating(0.0f), seed, boundary + 0.01f)->blend, 1.0f) << "no fade switches at once";
    // Two beats into a fade held to 4 give 0.5; the 9 beats asked for would give about 0.22.
    EXPECT_EQ(palette_at(rotating(9.0f), seed, boundary + 2.0f)->blend, 0.5f) << "the fade is held to 4 beats";
  }
}

TEST(PaletteAt, PrismSetsComeUpTwiceAsOftenAndTheTopOfTheRangeIsBeatZero) {
  const Palettes palettes = rotating();
  std::map<std::uint64_t, int> shown;
  // 60 seeds at 63 bars each give 3780 samples. `to` is counted even in the middle of a fade.
  for (std::uint64_t seed = 0; seed < 60; ++seed)
    for (std::uint32_t bar = 0; bar < 500; bar += 8) ++shown[palette_at(palettes, seed, 4.0f * bar)->to];
  int prism = 0;
  int other = 0;
  for (const auto& [set, count] : shown) (set >= 8 ? prism : other) += count;
  // Positions 8 to 10 are the three prism sets and 0 to 7 the other eight, so each sum is divided
  // by its number of sets. With plain draws at double weight, prism would get 6 of 14 parts: 1620
  // samples or 540 a set, against 270 for the others. The bounds around 2 leave room for chance.
  const double ratio = (prism / 3.0) / (other / 8.0);
  EXPECT_GT(ratio, 1.7);
  EXPECT_LT(ratio, 2.3);
  EXPECT_EQ(palette_at(palettes, kChannelsSeed, kInf), palette_at(palettes, kChannelsSeed, 0.0f));
}

// The `to` set counts with the blend and the `from` set with the rest, so going from prism set 10
// to set 1 at 0.25 leaves 0.75. Two prism sets give 1 at any blend.
TEST(PrismShare, FollowsTheBlendBetweenPrismAndOtherSets) {
  const Palettes palettes;
  EXPECT_EQ(prism_share(palettes, {8, 9, 0.3f}), 1.0f);
  EXPECT_EQ(prism_share(palettes, {1, 2, 0.3f}), 0.0f);
  EXPECT_EQ(prism_share(palettes, {1, 10, 0.25f}), 0.25f);
  EXPECT_EQ(prism_share(palettes, {10, 1, 0.25f}), 0.75f);
  EXPECT_EQ(prism_share(palettes, {11, 12, 1.0f}), 0.0f) << "positions past the sets are not prism sets";
}

}  // namespace
