/*
 * Works out the settings of a channel and hands out the fixed tables that go with them. Settings
 * are layered: `cfg` takes the built-in row, lays the keys given for that channel over it, and
 * clamps the result last, so given values meet the same limits as built-in ones. The other
 * functions are plain look-ups that return fresh values. No state is kept here, so calls may come
 * in any order.
 */
#include "core/fx_channels.hpp"

#include <algorithm>
#include <cmath>

namespace core::fx_channels {

namespace {

using visuals::Band;

// The built-in settings of `channel`, before its keys and the clamps.
ChannelCfg built_in(Channel channel) {
  // Takes the run range and the cooldown range in bars, then the weight. Fields not set here keep
  // the defaults of `ChannelCfg`.
  const auto runs = [](std::uint32_t run_min, std::uint32_t run_max, std::uint32_t cooldown_min,
                       std::uint32_t cooldown_max, float weight) {
    ChannelCfg cfg;
    cfg.run_min = run_min;
    cfg.run_max = run_max;
    cfg.cooldown_min = cooldown_min;
    cfg.cooldown_max = cooldown_max;
    cfg.weight = weight;
    return cfg;
  };
  ChannelCfg cfg;
  switch (channel) {
    case Channel::Moments: return runs(4, 8, 4, 16, 1.5f);
    case Channel::Grid:
      cfg = runs(2, 6, 8, 16, 1.0f);
      cfg.intensity = {0.5f, 0.8f};
      return cfg;
    case Channel::Glitch:
      cfg = runs(2, 4, 8, 16, 0.6f);
      cfg.band = Band::High;
      return cfg;
    case Channel::Skin:
    case Channel::Glasses: return runs(4, 8, 8, 16, 1.0f);
    case Channel::Lasers:
    case Channel::Gear: return runs(4, 8, 8, 16, 2.0f);
    case Channel::Bursts:
    case Channel::Prism: return runs(4, 8, 4, 16, 1.0f);
    case Channel::Aura:
    case Channel::Orbit:
    case Channel::InnerRays: return runs(4, 8, 4, 16, 2.0f);
    case Channel::Particles:
      cfg = runs(4, 8, 4, 12, 2.0f);
      cfg.band = Band::High;
      return cfg;
    case Channel::InnerBurst:
      cfg = runs(1, 2, 16, 32, 0.5f);
      cfg.intensity = {0.4f, 0.7f};
      cfg.fade_beats = 2.0f;
      return cfg;
    case Channel::ModelOff:
      cfg = runs(1, 4, 16, 32, 0.5f);
      cfg.fade_beats = 2.0f;
      return cfg;
    case Channel::SpaceGlitch:
      cfg = runs(1, 2, 8, 24, 0.7f);
      cfg.kick = 1.0f;
      cfg.band = Band::High;
      return cfg;
    case Channel::HoverFx:
      cfg = runs(2, 6, 6, 16, 1.0f);
      cfg.kick = 1.0f;
      cfg.band = Band::High;
      return cfg;
    case Channel::Camera: return runs(1, 4, 8, 24, 0.8f);
    case Channel::Eyes: return runs(8, 16, 32, 64, 0.6f);
  }
  // Reached by a value that has no case above; it gets the plain defaults.
  return cfg;
}

// `x` limited to lo..hi; not a number gives lo.
float limited(float x, float lo, float hi) { return std::fmin(std::fmax(x, lo), hi); }

// The eyes take over the stage: they rest at least this long between runs.
constexpr std::uint32_t kEyesShortestCooldown = 32;

}  // namespace

ChannelCfg Channels::cfg(Channel channel) const {
  ChannelCfg cfg = built_in(channel);
  // A channel without an entry skips this and keeps its built-in values.
  if (const auto found = keys.find(channel); found != keys.end()) {
    const ChannelKeys& k = found->second;
    // A range is replaced as a pair; one end cannot be given alone.
    if (k.max_run_bars) {
      cfg.run_min = (*k.max_run_bars)[0];
      cfg.run_max = (*k.max_run_bars)[1];
    }
    if (k.cooldown_bars) {
      cfg.cooldown_min = (*k.cooldown_bars)[0];
      cfg.cooldown_max = (*k.cooldown_bars)[1];
    }
    cfg.intensity = k.intensity.value_or(cfg.intensity);
    cfg.size = k.size.value_or(cfg.size);
    cfg.speed = k.speed.value_or(cfg.speed);
    cfg.band = k.band.value_or(cfg.band);
    cfg.kick = k.kick.value_or(cfg.kick);
    cfg.weight = k.weight.value_or(cfg.weight);
    cfg.fade_beats = k.fade_beats.value_or(cfg.fade_beats);
  }
  // The minimum is settled first because the maximum is then measured against it: {6, 2} becomes
  // 6..6 and {0, 0} becomes 1..1.
  cfg.run_min = cfg.run_min == 0 ? 1 : std::min(cfg.run_min, kLongestRun);
  cfg.run_max = cfg.run_max < cfg.run_min ? cfg.run_min : std::min(cfg.run_max, kLongestRun);
  cfg.cooldown_min = std::max(cfg.cooldown_min, std::uint32_t{1});
  // Has to come before the maximum is raised: eyes given a cooldown of {4, 8} end up with 32..32,
  // not a reversed range.
  if (channel == Channel::Eyes) cfg.cooldown_min = std::max(cfg.cooldown_min, kEyesShortestCooldown);
  cfg.cooldown_max = std::max(cfg.cooldown_max, cfg.cooldown_min);
  // fmax also turns a NaN weight into 0.
  cfg.weight = std::fmax(cfg.weight, 0.0f);
  cfg.kick = limited(cfg.kick, 0.0f, 1.0f);
  cfg.fade_beats = limited(cfg.fade_beats, 0.0f, 4.0f);
  return cfg;
}

// The six channels named get ten times the value of the rest. A new channel falls to 60 unless it
// is listed here.
float freshness_before_first_run(Channel channel) {
  switch (channel) {
    case Channel::Lasers:
    case Channel::Aura:
    case Channel::Orbit:
    case Channel::Particles:
    case Channel::InnerRays:
    case Channel::Gear: return 600.0f;
    default: return 60.0f;
  }
}

// A channel not named here gets 0, so a new one must be added to have any weight. Aura has a
// quarter of the full weight.
float damping_weight(Channel channel) {
  switch (channel) {
    case Channel::Grid:
    case Channel::Lasers:
    case Channel::Glasses:
    case Channel::Bursts:
    case Channel::Orbit:
    case Channel::InnerRays:
    case Channel::Prism: return 1.0f;
    case Channel::Aura: return 0.25f;
    default: return 0.0f;
  }
}

std::vector<std::uint32_t> bars() { return {4, 8, 16, 32}; }

std::vector<Channel> all() {
  std::vector<Channel> channels;
  // Counts through int because an enum class has no ++. It relies on the enum order: a channel
  // declared outside Moments..Camera is left out.
  for (auto c = static_cast<int>(Channel::Moments); c <= static_cast<int>(Channel::Camera); ++c)
    channels.push_back(static_cast<Channel>(c));
  return channels;
}

// The repeated 8 makes it three times as likely as 16 in an even draw.
std::vector<std::uint32_t> palette_bars() { return {8, 8, 8, 16}; }

std::vector<std::vector<std::string>> palette_sets() {
  // The first colour of every set is a near-black.
  return {
      {"#05060a", "#00e5ff", "#7a5cff", "#ff2bd6", "#2bff88", "#ffd400", "#ff5a1f", "#e8f4ff"},
      {"#07030a", "#ff2bd6", "#9b3bff", "#3b6bff", "#00e5ff", "#ffffff", "#ff7ab8", "#c9b8ff"},
      {"#020806", "#2bff88", "#00e5ff", "#c6ff00", "#00a37a", "#e8fff4", "#66ffd1", "#b8ffe0"},
      {"#0a0503", "#ff7a00", "#ffd400", "#ff2b2b", "#ffb36b", "#fff1d6", "#ff4f8b", "#ffe08a"},
      {"#03050a", "#3b6bff", "#00e5ff", "#7a5cff", "#9bd1ff", "#ffffff", "#5cf2ff", "#b0c4ff"},
      {"#08030a", "#c6ff00", "#ff2bd6", "#00e5ff", "#ffd400", "#ffffff", "#7a5cff", "#2bff88"},
      {"#0a0306", "#ff2b6b", "#ff7a00", "#ffd400", "#ff2bd6", "#fff4e8", "#ff9e5c", "#ffd1e0"},
      {"#030a0a", "#00ffd1", "#00b3ff", "#e8fff9", "#7affe4", "#ffffff", "#3bd6ff", "#b8f6ff"},
      {"#05030a", "#ff2bd6", "#00e5ff", "#8a4bff", "#ffc24b", "#ffffff", "#5cf2ff", "#ff7af0"},
      {"#03040a", "#8a4bff", "#ff2bd6", "#00e5ff", "#ffd400", "#f4e8ff", "#2bffe0", "#ffb36b"},
      {"#04030a", "#00e5ff", "#ffc24b", "#ff2bd6", "#8a4bff", "#ffffff", "#ff5ab8", "#7ab8ff"},
  };
}

std::vector<std::uint64_t> prism_sets() { return {8, 9, 10}; }

}  // namespace core::fx_channels
