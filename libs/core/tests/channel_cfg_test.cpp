// The effective settings of the effect channels: the built-in table, the
// per-channel keys over it and the clamps after them.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/fx_channels.hpp"
#include "plan_records.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core::fx_channels::Channel;
using core::fx_channels::ChannelCfg;
using core::fx_channels::ChannelKeys;
using core::fx_channels::Channels;
using core::visuals::Band;

// The built-in settings of `channel` (pinned by the first test), with `change` made.
ChannelCfg built_in_with(Channel channel, void (*change)(ChannelCfg&)) {
  // A `Channels` without keys yields the built-in settings. Expected values start from here, so a
  // row in the later tests states only what its keys change.
  ChannelCfg cfg = Channels{}.cfg(channel);
  change(cfg);
  return cfg;
}

// The later tests build their expectations from `cfg` itself, so this is the one place where the
// built-in numbers are written out independently.
TEST(ChannelCfgTable, EveryChannelsBuiltInSettings) {
  using Pair = std::array<std::uint32_t, 2>;
  using Range = std::array<float, 2>;
  // Shared by all rows except `Grid` and `InnerBurst`, which have lower ranges of their own.
  const Range base_intensity{0.8f, 1.0f};
  const struct {
    Channel channel;
    // Smallest and largest length in bars, in that order, for the run and for the pause after it.
    Pair run, cooldown;
    float weight;
    Range intensity;
    float kick, fade_beats;
    Band band;
  } rows[] = {
      {Channel::Moments, {4, 8}, {4, 16}, 1.5f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Grid, {2, 6}, {8, 16}, 1.0f, {0.5f, 0.8f}, 0.3f, 1.0f, Band::Bass},
      {Channel::Glitch, {2, 4}, {8, 16}, 0.6f, base_intensity, 0.3f, 1.0f, Band::High},
      {Channel::Skin, {4, 8}, {8, 16}, 1.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Lasers, {4, 8}, {8, 16}, 2.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Glasses, {4, 8}, {8, 16}, 1.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Bursts, {4, 8}, {4, 16}, 1.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Aura, {4, 8}, {4, 16}, 2.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Orbit, {4, 8}, {4, 16}, 2.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Particles, {4, 8}, {4, 12}, 2.0f, base_intensity, 0.3f, 1.0f, Band::High},
      {Channel::InnerRays, {4, 8}, {4, 16}, 2.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::InnerBurst, {1, 2}, {16, 32}, 0.5f, {0.4f, 0.7f}, 0.3f, 2.0f, Band::Bass},
      {Channel::Gear, {4, 8}, {8, 16}, 2.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::ModelOff, {1, 4}, {16, 32}, 0.5f, base_intensity, 0.3f, 2.0f, Band::Bass},
      {Channel::SpaceGlitch, {1, 2}, {8, 24}, 0.7f, base_intensity, 1.0f, 1.0f, Band::High},
      {Channel::HoverFx, {2, 6}, {6, 16}, 1.0f, base_intensity, 1.0f, 1.0f, Band::High},
      {Channel::Camera, {1, 4}, {8, 24}, 0.8f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Prism, {4, 8}, {4, 16}, 1.0f, base_intensity, 0.3f, 1.0f, Band::Bass},
      {Channel::Eyes, {8, 16}, {32, 64}, 0.6f, base_intensity, 0.3f, 1.0f, Band::Bass},
  };
  // Guards against a row lost while editing. The two lists in the last test have nineteen entries
  // as well.
  ASSERT_EQ(std::size(rows), 19u);
  for (const auto& row : rows) {
    const ChannelCfg got = Channels{}.cfg(row.channel);
    // Printed with a failure, to tell which channel's row did not match.
    const int channel = static_cast<int>(row.channel);
    // The outer parentheses are needed: the preprocessor does not group by braces, so the comma
    // inside them would otherwise split the macro's arguments.
    EXPECT_EQ((Pair{got.run_min, got.run_max}), row.run) << channel;
    EXPECT_EQ((Pair{got.cooldown_min, got.cooldown_max}), row.cooldown) << channel;
    EXPECT_EQ(got.weight, row.weight) << channel;
    EXPECT_EQ(got.intensity, row.intensity) << channel;
    // Size and speed are the same for all channels, so they are compared with fixed ranges and
    // have no column in the table.
    EXPECT_EQ(got.size, (Range{0.8f, 1.2f})) << channel;
    EXPECT_EQ(got.speed, (Range{0.8f, 1.25f})) << channel;
    EXPECT_EQ(got.kick, row.kick) << channel;
    EXPECT_EQ(got.fade_beats, row.fade_beats) << channel;
    EXPECT_EQ(got.band, row.band) << channel;
  }
}

using test_support::kNaN;

// Keys for one channel, and how its built-in settings change under them.
struct KeysRow {
  // Shown when the row fails; for the clamps it also states the input and the result.
  const char* name;
  Channel channel;
  // A plain function pointer, so the lambdas in the rows cannot capture anything.
  void (*set)(ChannelKeys&);
  // Applied to the built-in settings of the same channel, not to an empty record.
  void (*want)(ChannelCfg&);
};

void expect_rows(const std::vector<KeysRow>& rows) {
  for (const KeysRow& row : rows) {
    // Built anew for each row, so the keys of one row cannot reach the next.
    Channels channels;
    channels.keys[row.channel] = core_test::keys_with(row.set);
    // The whole record is compared, so a key that disturbed a field it does not name would fail
    // too.
    EXPECT_EQ(channels.cfg(row.channel), built_in_with(row.channel, row.want)) << row.name;
    // The other channels keep their own settings.
    const Channel other = row.channel == Channel::Glitch ? Channel::Grid : Channel::Glitch;
    // `Glitch` stands in as the untouched channel, except in rows about `Glitch` itself, where
    // `Grid` takes over.
    EXPECT_EQ(channels.cfg(other), Channels{}.cfg(other)) << row.name;
  }
}

// clang-format off
TEST(ChannelCfgTable, KeysReplaceSingleFields) {
  // One key can fill two fields: `cooldown_bars` of [2, 3] sets `cooldown_min` to 2 and
  // `cooldown_max` to 3. The values here lie within the limits, so what is set comes out
  // unchanged.
  expect_rows({
      {"intensity", Channel::Grid, [](ChannelKeys& k) { k.intensity = std::array{0.1f, 0.2f}; },
       [](ChannelCfg& c) { c.intensity = {0.1f, 0.2f}; }},
      {"band", Channel::Grid, [](ChannelKeys& k) { k.band = Band::Sub; }, [](ChannelCfg& c) { c.band = Band::Sub; }},
      {"cooldown", Channel::Camera, [](ChannelKeys& k) { k.cooldown_bars = std::array{2u, 3u}; },
       [](ChannelCfg& c) { c.cooldown_min = 2; c.cooldown_max = 3; }},
      {"size and speed", Channel::Aura,
       [](ChannelKeys& k) { k.size = std::array{2.0f, 3.0f}; k.speed = std::array{0.5f, 0.6f}; },
       [](ChannelCfg& c) { c.size = {2.0f, 3.0f}; c.speed = {0.5f, 0.6f}; }},
      {"weight and fade", Channel::Glitch, [](ChannelKeys& k) { k.weight = 5.0f; k.fade_beats = 0.5f; },
       [](ChannelCfg& c) { c.weight = 5.0f; c.fade_beats = 0.5f; }},
  });
}

// The lower end is limited first and the upper end is then kept from falling below it. Runs of
// [20, 5] become 16 for the minimum, and the 5 is raised to 16; a cooldown of [9, 3] gives 9 and 9
// in the same way, so a reversed pair collapses onto its first value and is not swapped.
TEST(ChannelCfgTable, ClampsAfterTheKeys) {
  // `Eyes` has a cooldown floor of 32 bars where `Moments` has 1: [20, 40] becomes 32 to 40, while
  // [33, 34] is above the floor and stays. Weight has a lower limit of 0, which NaN falls to as
  // well; kick is held to 0 through 1 and `fade_beats` to at most 4. Value ranges such as
  // `intensity` pass through even when negative and reversed, so whoever uses them must cope with
  // that.
  expect_rows({
      {"runs [0, 40] give 1..16", Channel::Moments, [](ChannelKeys& k) { k.max_run_bars = std::array{0u, 40u}; },
       [](ChannelCfg& c) { c.run_min = 1; c.run_max = 16; }},
      {"runs [20, 5] give 16..16", Channel::Moments, [](ChannelKeys& k) { k.max_run_bars = std::array{20u, 5u}; },
       [](ChannelCfg& c) { c.run_min = 16; c.run_max = 16; }},
      {"cooldown [0, 0] gives 1", Channel::Moments, [](ChannelKeys& k) { k.cooldown_bars = std::array{0u, 0u}; },
       [](ChannelCfg& c) { c.cooldown_min = 1; c.cooldown_max = 1; }},
      {"cooldown [9, 3] gives 9..9", Channel::Moments, [](ChannelKeys& k) { k.cooldown_bars = std::array{9u, 3u}; },
       [](ChannelCfg& c) { c.cooldown_min = 9; c.cooldown_max = 9; }},
      {"eyes cooldown [20, 40] gives 32..40", Channel::Eyes,
       [](ChannelKeys& k) { k.cooldown_bars = std::array{20u, 40u}; },
       [](ChannelCfg& c) { c.cooldown_min = 32; c.cooldown_max = 40; }},
      {"eyes cooldown [33, 34] stays", Channel::Eyes, [](ChannelKeys& k) { k.cooldown_bars = std::array{33u, 34u}; },
       [](ChannelCfg& c) { c.cooldown_min = 33; c.cooldown_max = 34; }},
      {"weight NaN gives 0", Channel::Moments, [](ChannelKeys& k) { k.weight = kNaN; },
       [](ChannelCfg& c) { c.weight = 0.0f; }},
      {"weight -1 gives 0", Channel::Moments, [](ChannelKeys& k) { k.weight = -1.0f; },
       [](ChannelCfg& c) { c.weight = 0.0f; }},
      {"kick 3 gives 1", Channel::Moments, [](ChannelKeys& k) { k.kick = 3.0f; }, [](ChannelCfg& c) { c.kick = 1.0f; }},
      {"kick -2 gives 0", Channel::Moments, [](ChannelKeys& k) { k.kick = -2.0f; },
       [](ChannelCfg& c) { c.kick = 0.0f; }},
      {"fade_beats 9 gives 4", Channel::Moments, [](ChannelKeys& k) { k.fade_beats = 9.0f; },
       [](ChannelCfg& c) { c.fade_beats = 4.0f; }},
      {"ranges are not clamped", Channel::Moments, [](ChannelKeys& k) { k.intensity = std::array{-3.0f, -5.0f}; },
       [](ChannelCfg& c) { c.intensity = {-3.0f, -5.0f}; }},
  });
}
// clang-format on

TEST(ChannelConstants, FreshnessAndDampingPerChannel) {
  using core::fx_channels::damping_weight;
  using core::fx_channels::freshness_before_first_run;
  // Entry i belongs to the channel whose enum value is i, so inserting or moving a channel in the
  // enum means moving the entries of both lists. Only two values occur, 60 and 600.
  const float freshness[19] = {60, 60, 60, 60, 600, 60, 60, 600, 600, 600, 600, 60, 600, 60, 60, 60, 60, 60, 60};
  // Channels either count fully or not at all, apart from the single 0.25 at index 7.
  const float damping[19] = {0, 1, 0, 0, 1, 1, 1, 0.25f, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
  // Covers the enum values 0 through 18 by casting the index; the index is also what a failure
  // prints.
  for (int c = 0; c < 19; ++c) {
    EXPECT_EQ(freshness_before_first_run(static_cast<Channel>(c)), freshness[c]) << c;
    EXPECT_EQ(damping_weight(static_cast<Channel>(c)), damping[c]) << c;
  }
}

}  // namespace
