// The effective settings of the effect channels: the built-in table, the
// per-channel keys over it and the clamps after them.
#include <gtest/gtest.h>

#include <limits>

#include "core/fx_channels.hpp"
#include "plan_records.hpp"

namespace {

using show_core::fx_channels::Channel;
using show_core::fx_channels::ChannelCfg;
using show_core::fx_channels::ChannelKeys;
using show_core::fx_channels::Channels;
using show_core::visuals::Band;

ChannelCfg runs(std::uint32_t run_min, std::uint32_t run_max, std::uint32_t cooldown_min, std::uint32_t cooldown_max,
                float weight) {
  ChannelCfg cfg;
  cfg.run_min = run_min;
  cfg.run_max = run_max;
  cfg.cooldown_min = cooldown_min;
  cfg.cooldown_max = cooldown_max;
  cfg.weight = weight;
  return cfg;
}

template <typename Change>
ChannelCfg with(ChannelCfg cfg, Change change) {
  change(cfg);
  return cfg;
}

TEST(ChannelCfgTable, EveryChannelsBuiltInSettings) {
  const struct {
    Channel channel;
    ChannelCfg want;
  } rows[] = {
      {Channel::Moments, runs(4, 8, 4, 16, 1.5f)},
      {Channel::Grid, with(runs(2, 6, 8, 16, 1.0f),
                           [](ChannelCfg& c) {
                             c.intensity = {0.5f, 0.8f};
                           })},
      {Channel::Glitch, with(runs(2, 4, 8, 16, 0.6f), [](ChannelCfg& c) { c.band = Band::High; })},
      {Channel::Skin, runs(4, 8, 8, 16, 1.0f)},
      {Channel::Lasers, runs(4, 8, 8, 16, 2.0f)},
      {Channel::Glasses, runs(4, 8, 8, 16, 1.0f)},
      {Channel::Bursts, runs(4, 8, 4, 16, 1.0f)},
      {Channel::Aura, runs(4, 8, 4, 16, 2.0f)},
      {Channel::Orbit, runs(4, 8, 4, 16, 2.0f)},
      {Channel::Particles, with(runs(4, 8, 4, 12, 2.0f), [](ChannelCfg& c) { c.band = Band::High; })},
      {Channel::InnerRays, runs(4, 8, 4, 16, 2.0f)},
      {Channel::InnerBurst, with(runs(1, 2, 16, 32, 0.5f),
                                 [](ChannelCfg& c) {
                                   c.intensity = {0.4f, 0.7f};
                                   c.fade_beats = 2.0f;
                                 })},
      {Channel::Gear, runs(4, 8, 8, 16, 2.0f)},
      {Channel::ModelOff, with(runs(1, 4, 16, 32, 0.5f), [](ChannelCfg& c) { c.fade_beats = 2.0f; })},
      {Channel::SpaceGlitch, with(runs(1, 2, 8, 24, 0.7f),
                                  [](ChannelCfg& c) {
                                    c.kick = 1.0f;
                                    c.band = Band::High;
                                  })},
      {Channel::HoverFx, with(runs(2, 6, 6, 16, 1.0f),
                              [](ChannelCfg& c) {
                                c.kick = 1.0f;
                                c.band = Band::High;
                              })},
      {Channel::Camera, runs(1, 4, 8, 24, 0.8f)},
      {Channel::Prism, runs(4, 8, 4, 16, 1.0f)},
      {Channel::Eyes, runs(8, 16, 32, 64, 0.6f)},
  };
  ASSERT_EQ(std::size(rows), 19u);
  for (const auto& row : rows) EXPECT_EQ(Channels{}.cfg(row.channel), row.want) << static_cast<int>(row.channel);
  // The rest of the base row.
  const ChannelCfg base = Channels{}.cfg(Channel::Skin);
  EXPECT_EQ(base.intensity, (std::array{0.8f, 1.0f}));
  EXPECT_EQ(base.size, (std::array{0.8f, 1.2f}));
  EXPECT_EQ(base.speed, (std::array{0.8f, 1.25f}));
  EXPECT_EQ(base.kick, 0.3f);
  EXPECT_EQ(base.fade_beats, 1.0f);
  EXPECT_EQ(base.band, Band::Bass);
}

TEST(ChannelCfgTable, KeysReplaceSingleFieldsOfTheirChannelOnly) {
  Channels channels;
  channels.keys[Channel::Grid] = core_test::keys_with([](ChannelKeys& k) {
    k.intensity = std::array{0.1f, 0.2f};
    k.band = Band::Sub;
  });
  channels.keys[Channel::Camera] = core_test::keys_with([](ChannelKeys& k) {
    k.cooldown_bars = std::array{2u, 3u};
    k.fade_beats = 0.5f;
  });
  EXPECT_EQ(channels.cfg(Channel::Grid), with(runs(2, 6, 8, 16, 1.0f), [](ChannelCfg& c) {
              c.intensity = {0.1f, 0.2f};
              c.band = Band::Sub;
            }));
  EXPECT_EQ(channels.cfg(Channel::Camera), with(runs(1, 4, 2, 3, 0.8f), [](ChannelCfg& c) { c.fade_beats = 0.5f; }));
  EXPECT_EQ(channels.cfg(Channel::Glitch), Channels{}.cfg(Channel::Glitch));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ChannelCfgTable, ClampsAfterTheKeys) {
  const struct {
    const char* name;
    Channel channel;
    void (*set)(ChannelKeys&);
    ChannelCfg want;
  } rows[] = {
      {"runs [0, 40] give 1..16", Channel::Moments,
       [](ChannelKeys& k) {
         k.max_run_bars = std::array{0u, 40u};
       },
       runs(1, 16, 4, 16, 1.5f)},
      {"runs [20, 5] give 16..16", Channel::Moments,
       [](ChannelKeys& k) {
         k.max_run_bars = std::array{20u, 5u};
       },
       runs(16, 16, 4, 16, 1.5f)},
      {"cooldown [0, 0] gives 1", Channel::Moments,
       [](ChannelKeys& k) {
         k.cooldown_bars = std::array{0u, 0u};
       },
       runs(4, 8, 1, 1, 1.5f)},
      {"cooldown [9, 3] gives 9..9", Channel::Moments,
       [](ChannelKeys& k) {
         k.cooldown_bars = std::array{9u, 3u};
       },
       runs(4, 8, 9, 9, 1.5f)},
      {"eyes cooldown [20, 40] gives 32..40", Channel::Eyes,
       [](ChannelKeys& k) {
         k.cooldown_bars = std::array{20u, 40u};
       },
       runs(8, 16, 32, 40, 0.6f)},
      {"eyes cooldown [33, 34] stays", Channel::Eyes,
       [](ChannelKeys& k) {
         k.cooldown_bars = std::array{33u, 34u};
       },
       runs(8, 16, 33, 34, 0.6f)},
      {"weight NaN gives 0", Channel::Moments, [](ChannelKeys& k) { k.weight = kNaN; }, runs(4, 8, 4, 16, 0.0f)},
      {"weight -1 gives 0", Channel::Moments, [](ChannelKeys& k) { k.weight = -1.0f; }, runs(4, 8, 4, 16, 0.0f)},
      {"kick 3 gives 1", Channel::Moments, [](ChannelKeys& k) { k.kick = 3.0f; },
       with(runs(4, 8, 4, 16, 1.5f), [](ChannelCfg& c) { c.kick = 1.0f; })},
      {"kick -2 gives 0", Channel::Moments, [](ChannelKeys& k) { k.kick = -2.0f; },
       with(runs(4, 8, 4, 16, 1.5f), [](ChannelCfg& c) { c.kick = 0.0f; })},
      {"fade_beats 9 gives 4", Channel::Moments, [](ChannelKeys& k) { k.fade_beats = 9.0f; },
       with(runs(4, 8, 4, 16, 1.5f), [](ChannelCfg& c) { c.fade_beats = 4.0f; })},
      {"ranges are not clamped", Channel::Moments,
       [](ChannelKeys& k) {
         k.intensity = std::array{-3.0f, -5.0f};
       },
       with(runs(4, 8, 4, 16, 1.5f),
            [](ChannelCfg& c) {
              c.intensity = {-3.0f, -5.0f};
            })},
  };
  for (const auto& row : rows) {
    Channels channels;
    channels.keys[row.channel] = core_test::keys_with(row.set);
    EXPECT_EQ(channels.cfg(row.channel), row.want) << row.name;
  }
}

TEST(ChannelConstants, FreshnessAndDampingPerChannel) {
  using show_core::fx_channels::damping_weight;
  using show_core::fx_channels::freshness_before_first_run;
  const float freshness[19] = {60, 60, 60, 60, 600, 60, 60, 600, 600, 600, 600, 60, 600, 60, 60, 60, 60, 60, 60};
  const float damping[19] = {0, 1, 0, 0, 1, 1, 1, 0.25f, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0};
  for (int c = 0; c < 19; ++c) {
    EXPECT_EQ(freshness_before_first_run(static_cast<Channel>(c)), freshness[c]) << c;
    EXPECT_EQ(damping_weight(static_cast<Channel>(c)), damping[c]) << c;
  }
}

}  // namespace
