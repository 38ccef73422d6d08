#pragma once
// Effect-channel records the plan tests share, and a plan laid out afresh.
#include <cstdint>
#include <future>

#include "core/fx_plan.hpp"

namespace core_test {

using core::fx_channels::Channel;
using core::fx_channels::ChannelKeys;
using core::fx_channels::Channels;
using core::fx_channels::Plan;

// Keys with the fields that `set` sets.
template <typename Set>
ChannelKeys keys_with(Set set) {
  ChannelKeys keys;
  set(keys);
  return keys;
}

inline Channels enabled_defaults() {
  Channels channels;
  channels.enabled = true;
  return channels;
}

// Density, list, keys, big phrases and the record's seed all changed: the
// record the reference script's "changed" case writes out.
inline Channels changed_channels() {
  Channels channels = enabled_defaults();
  channels.density = {0.6f, 0.3f};
  channels.list = {Channel::Eyes,     Channel::Prism,      Channel::Grid,        Channel::Lasers,
                   Channel::ModelOff, Channel::InnerBurst, Channel::SpaceGlitch, Channel::Camera,
                   Channel::Moments,  Channel::Grid,       Channel::Aura};
  channels.keys[Channel::Eyes] = keys_with([](ChannelKeys& k) {
    k.max_run_bars = std::array{0u, 40u};
    k.cooldown_bars = std::array{20u, 40u};
  });
  channels.keys[Channel::Lasers] = keys_with([](ChannelKeys& k) {
    k.intensity = std::array{0.2f, 2.0f};
    k.weight = 3.5f;
  });
  channels.keys[Channel::Camera] = keys_with([](ChannelKeys& k) { k.weight = 0.0f; });
  channels.keys[Channel::Aura] = keys_with([](ChannelKeys& k) {
    k.cooldown_bars = std::array{0u, 0u};
    k.speed = std::array{-1.0f, 0.5f};
  });
  channels.big_bars = {16, 24};
  channels.big_chance = 0.9f;
  channels.seed = 99;
  return channels;
}

// Every channel listed, short runs and cooldowns, a big phrase whenever one
// is due: phrases full of runs and fills.
inline Channels dense_channels() {
  Channels channels = enabled_defaults();
  channels.list.push_back(Channel::Prism);
  channels.list.push_back(Channel::Eyes);
  for (const Channel c : channels.list)
    channels.keys[c] = keys_with([](ChannelKeys& k) {
      k.max_run_bars = std::array{1u, 3u};
      k.cooldown_bars = std::array{1u, 2u};
    });
  channels.density = {0.1f, 0.6f};
  channels.fill_chance = 1.0f;
  channels.big_bars = {0, 0};
  channels.big_chance = 1.0f;
  return channels;
}

// The plan as a thread that never asked before lays it out: a replay from bar 0.
inline Plan fresh_plan(const Channels& channels, std::uint64_t seed, std::uint32_t until) {
  return std::async(std::launch::async, [&] { return core::fx_channels::plan(channels, seed, until); }).get();
}

}  // namespace core_test
