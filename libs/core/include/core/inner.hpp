#pragma once
// The inner rays of a face look: shafts of light from inside the head that
// shine out where its skin is open, with dust motes lit inside the shafts.
// Their level follows a music band and the kick, their colour steps through
// palette slots. Nothing is range-checked while reading; the users limit the
// values they take.
#include <array>
#include <cstdint>
#include <vector>

#include "core/band.hpp"
#include "core/music_frame.hpp"
#include "json/record.hpp"

namespace core::inner {

// A colour fade: palette slot `from` to `to`, `mix` 0..1 along.
struct ColorStep {
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  float mix = 1.0f;
  friend bool operator==(const ColorStep&, const ColorStep&) = default;
};

// The default of `InnerRays::colors`, taken only for an absent key; each call returns a new list.
std::vector<std::uint64_t> colors();  // [1]

// `InnerRays{}` is the record that reading "{}" gives.
struct InnerRays {
  float intensity = 1.0f;
  std::vector<std::uint64_t> colors = inner::colors();  // palette slots stepped through; empty: slot 1
  float color_beats = 1.0f;                              // beats per colour step
  visuals::Band band = visuals::Band::Bass;              // the band the level follows
  float band_gain = 0.5f;
  float kick_gain = 0.3f;
  float floor = 0.35f;        // level without music
  std::uint32_t samples = 48;  // along each shaft
  float reach = 0.85f;
  float decay = 0.97f;
  float falloff = 0.35f;
  float streaks = 0.4f;
  float core = 0.6f;
  std::array<float, 3> origin{0.0f, 0.0f, 0.0f};  // in the face model's units
  float dust = 1.0f;
  std::uint32_t dust_count = 700;
  float dust_size = 2.0f;                      // pixels
  std::array<float, 2> dust_radius{0.25f, 1.1f};  // inner, outer radius of the motes' shell
  float burst = 0.0f;
  float burst_ramp = 0.9f;
  float burst_flood = 0.6f;

  // The rays' level in `music`: floor, band and kick together, never below 0.
  float level(const features::MusicFrame& music) const;
  // The colour at `beat`: each period of `color_beats` (at least 1/8 beat)
  // fades from the previous entry to its own over its first quarter.
  ColorStep color_at(float beat) const;

  friend bool operator==(const InnerRays&, const InnerRays&) = default;
};

// 3c² − 2c³ of c = `x` limited to 0..1.
float smooth(float x);

// The inner light's burst level, moved toward its target a frame at a time.
struct BurstRamp {
  float value = 0.0f;
  float target = 0.0f;  // 0..1
  float ramp_s = 0.0f;  // seconds for a swing from 0 to 1; 0 until set

  // A new target (held to 0..1) reached over `seconds` a full swing (at least 0.25 s).
  void set(float target_level, float seconds);
  // Moves by `dt` seconds (0..0.25 counted; not a number counts as 0) and
  // gives the shaped level.
  float step(float dt);
  friend bool operator==(const BurstRamp&, const BurstRamp&) = default;
};

}  // namespace core::inner

template <>
inline constexpr auto json::shape<core::inner::InnerRays> = [] {
  using core::inner::InnerRays;
  return json::record(
      "InnerRays", json::field("intensity", &InnerRays::intensity), json::field("colors", &InnerRays::colors),
      json::field("color_beats", &InnerRays::color_beats), json::field("band", &InnerRays::band),
      json::field("band_gain", &InnerRays::band_gain), json::field("kick_gain", &InnerRays::kick_gain),
      json::field("floor", &InnerRays::floor), json::field("samples", &InnerRays::samples),
      json::field("reach", &InnerRays::reach), json::field("decay", &InnerRays::decay),
      json::field("falloff", &InnerRays::falloff), json::field("streaks", &InnerRays::streaks),
      json::field("core", &InnerRays::core), json::field("origin", &InnerRays::origin),
      json::field("dust", &InnerRays::dust), json::field("dust_count", &InnerRays::dust_count),
      json::field("dust_size", &InnerRays::dust_size), json::field("dust_radius", &InnerRays::dust_radius),
      json::field("burst", &InnerRays::burst), json::field("burst_ramp", &InnerRays::burst_ramp),
      json::field("burst_flood", &InnerRays::burst_flood));
}();
