#pragma once
// The effect-channel plan and the palette plan of the stage: which effect
// channels take part, their per-channel overrides, and the colour sets the
// stage cycles through. Plain records; what the stage makes of them belongs
// to the scene logic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/band.hpp"
#include "json/record.hpp"

namespace core::fx_channels {

// The effect channels. Their order is their number and their sort order: the
// per-channel overrides of `Channels::keys` come out in it.
enum class Channel : std::uint8_t {
  Moments, Grid, Glitch, Skin, Lasers, Glasses, Bursts, Aura, Orbit, Particles,
  InnerRays, InnerBurst, Gear, ModelOff, SpaceGlitch, HoverFx, Camera, Prism, Eyes,
};
inline constexpr std::size_t kChannelCount = 19;
// A channel's number: its place in arrays of one entry per channel.
constexpr std::size_t number(Channel channel) { return static_cast<std::size_t>(channel); }

// Built-in defaults; each call returns a new list.
std::vector<std::uint32_t> bars();  // [4, 8, 16, 32]
// `moments` through `camera`: `prism` and `eyes` take part only when a scene lists them.
std::vector<Channel> all();
std::vector<std::uint32_t> palette_bars();             // [8, 8, 8, 16]
std::vector<std::vector<std::string>> palette_sets();  // eleven sets of eight "#rrggbb" colours
std::vector<std::uint64_t> prism_sets();               // [8, 9, 10]: the last three sets

// Overrides of one channel's built-in settings; a field that is none keeps
// the built-in value.
struct ChannelKeys {
  std::optional<std::array<std::uint32_t, 2>> max_run_bars;   // [min, max] bars
  std::optional<std::array<std::uint32_t, 2>> cooldown_bars;  // [min, max] bars
  std::optional<std::array<float, 2>> intensity;
  std::optional<std::array<float, 2>> size;
  std::optional<std::array<float, 2>> speed;
  std::optional<visuals::Band> band;
  std::optional<float> kick;
  std::optional<float> weight;
  std::optional<float> fade_beats;
  friend bool operator==(const ChannelKeys&, const ChannelKeys&) = default;
};

// The longest run in bars; a phrase lasts no longer either.
inline constexpr std::uint32_t kLongestRun = 16;

// The effective settings of one channel: its built-in values, then its
// `Channels::keys` entry, then the clamps noted here.
struct ChannelCfg {
  std::uint32_t run_min = 4;        // bars; 1 <= run_min <= run_max <= kLongestRun
  std::uint32_t run_max = 8;
  std::uint32_t cooldown_min = 4;   // bars; 1 <= cooldown_min <= cooldown_max
  std::uint32_t cooldown_max = 16;
  std::array<float, 2> intensity{0.8f, 1.0f};  // [low, high] of a run's draw, not clamped
  std::array<float, 2> size{0.8f, 1.2f};
  std::array<float, 2> speed{0.8f, 1.25f};
  float kick = 0.3f;        // 0..1
  float weight = 1.0f;      // >= 0 (not a number gives 0): a channel of weight 0 never plays
  float fade_beats = 1.0f;  // 0..4
  visuals::Band band = visuals::Band::Bass;
  friend bool operator==(const ChannelCfg&, const ChannelCfg&) = default;
};

// How long a channel that never ran counts as unplayed in the weighted
// choice: 600 for the big looks (lasers, aura, orbit, particles, inner rays,
// gear), 60 for the others.
float freshness_before_first_run(Channel channel);

// How strongly a damping amount turns the channel down: 1 for grid, lasers,
// glasses, bursts, orbit, inner rays and prism, 0.25 for aura, 0 otherwise.
float damping_weight(Channel channel);

// The palette cycling. No value is range-checked when read: colours are kept
// as written and "prism" positions (counted from 0) may lie beyond "sets".
// `Palettes{}` is the record that reading "{}" gives.
struct Palettes {
  bool enabled = false;
  std::vector<std::uint32_t> bars = fx_channels::palette_bars();
  float fade_beats = 1.0f;
  std::vector<std::vector<std::string>> sets = fx_channels::palette_sets();
  std::vector<std::uint64_t> prism = fx_channels::prism_sets();
  friend bool operator==(const Palettes&, const Palettes&) = default;
};

// The effect-channel plan. `Channels{}` is the record that reading "{}" gives.
struct Channels {
  bool enabled = false;
  std::vector<std::uint32_t> bars = fx_channels::bars();
  std::array<float, 2> density{0.4f, 0.18f};
  float fill_chance = 0.85f;
  std::vector<Channel> list = fx_channels::all();  // kept as written, repeats included
  std::map<Channel, ChannelKeys> keys;             // a channel given twice: the later record, whole
  float grid_full_every = 16.0f;
  std::array<std::uint32_t, 2> big_bars{32, 64};  // [min, max] bars
  float big_chance = 0.5f;
  Palettes palettes;
  std::uint64_t seed = 0;

  // The effective settings of `channel`.
  ChannelCfg cfg(Channel channel) const;

  friend bool operator==(const Channels&, const Channels&) = default;
};

}  // namespace core::fx_channels

template <>
inline constexpr auto json::shape<core::fx_channels::Channel> =
    json::enumeration<core::fx_channels::Channel>(
        "moments", "grid", "glitch", "skin", "lasers", "glasses", "bursts", "aura", "orbit", "particles",
        "inner_rays", "inner_burst", "gear", "model_off", "space_glitch", "hover_fx", "camera", "prism", "eyes");

template <>
inline constexpr auto json::shape<core::fx_channels::ChannelKeys> = [] {
  using core::fx_channels::ChannelKeys;
  return json::record("ChannelKeys", json::field("max_run_bars", &ChannelKeys::max_run_bars),
                      json::field("cooldown_bars", &ChannelKeys::cooldown_bars),
                      json::field("intensity", &ChannelKeys::intensity), json::field("size", &ChannelKeys::size),
                      json::field("speed", &ChannelKeys::speed), json::field("band", &ChannelKeys::band),
                      json::field("kick", &ChannelKeys::kick), json::field("weight", &ChannelKeys::weight),
                      json::field("fade_beats", &ChannelKeys::fade_beats));
}();

template <>
inline constexpr auto json::shape<core::fx_channels::Palettes> = [] {
  using core::fx_channels::Palettes;
  return json::record("Palettes", json::field("enabled", &Palettes::enabled), json::field("bars", &Palettes::bars),
                      json::field("fade_beats", &Palettes::fade_beats), json::field("sets", &Palettes::sets),
                      json::field("prism", &Palettes::prism));
}();

template <>
inline constexpr auto json::shape<core::fx_channels::Channels> = [] {
  using core::fx_channels::Channels;
  return json::record("Channels", json::field("enabled", &Channels::enabled), json::field("bars", &Channels::bars),
                      json::field("density", &Channels::density), json::field("fill_chance", &Channels::fill_chance),
                      json::field("list", &Channels::list), json::field("keys", &Channels::keys),
                      json::field("grid_full_every", &Channels::grid_full_every),
                      json::field("big_bars", &Channels::big_bars), json::field("big_chance", &Channels::big_chance),
                      json::field("palettes", &Channels::palettes), json::field("seed", &Channels::seed));
}();
