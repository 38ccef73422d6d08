#pragma once
// The face effect records of a face look: the effect director that places
// short effect moments on the bar grid, the deformers that move the head's
// pieces and skin, and the holes that open its skin. Plain records; nothing
// is range-checked while reading, the stage logic limits what it uses.
#include <array>
#include <cstdint>
#include <vector>

#include "core/band.hpp"
#include "core/fx_channels.hpp"
#include "json/record.hpp"

namespace core::face_fx {

// Kinds compare, and sort, by their position here.
enum class MomentKind : std::uint8_t {
  Explode, Implode, Extrude, Deconstruct, Sweep, Ripple, Twist, Breathe, Grid, Glitch, Skin, Lasers, Bursts,
  Transition,
};

// Defaults of `FxDirector`, taken only for an absent key; each call returns a new list.
std::vector<std::uint32_t> bars();  // [4, 8, 16, 32]
std::vector<MomentKind> moments();  // explode, implode, extrude, deconstruct, sweep

// The effect director. Pairs are [min, max], kept as written even when min
// is above max. `FxDirector{}` is the record that reading "{}" gives.
struct FxDirector {
  bool enabled = false;
  std::vector<std::uint32_t> bars = face_fx::bars();  // phrase lengths; a 0 entry is kept
  std::vector<MomentKind> moments = face_fx::moments();  // candidates; repeats kept as written
  std::array<float, 2> length_beats{1.0f, 4.0f};
  float intensity = 1.0f;
  std::uint64_t seed = 0;
  bool cycle = false;
  bool exclusive = false;  // stops the deformers' own timed effects while enabled
  float pair_chance = 0.4f;
  float blend_chance = 0.15f;
  std::array<float, 2> size{0.6f, 1.2f};
  std::array<float, 2> speed{0.75f, 1.5f};
  std::uint32_t transition_bars = 0;  // 0: never
  float transition_beats = 4.0f;
  fx_channels::Channels channels;  // switched on, it takes the schedule over
  friend bool operator==(const FxDirector&, const FxDirector&) = default;
};

// The head's deformers. `Deform{}` is the record that reading "{}" gives.
struct Deform {
  bool pieces = true;  // fractured head: the sweep band breaks pieces off instead of opening holes
  float explode = 0.0f;
  float distance = 0.35f;  // explode amount at which every piece is in flight
  float explode_xy = 0.4f;
  float spin = 1.0f;
  float extrude = 0.0f;
  float depth = 0.12f;
  float shatter = 0.0f;
  float breathe = 0.0f;
  visuals::Band breathe_band = visuals::Band::Bass;
  float ripple = 0.0f;
  float twist = 0.0f;
  float sweep = 1.0f;
  float sweep_width = 0.16f;
  float sweep_dir = 0.0f;  // its sign picks the direction; 0: a seeded one per pass
  visuals::Band sweep_band = visuals::Band::Bass;
  float sweep_bars = 4.0f;
  float sweep_chance = 0.25f;
  float sweep_break = 1.0f;
  float side_glow = 0.6f;
  visuals::Band side_band = visuals::Band::High;
  friend bool operator==(const Deform&, const Deform&) = default;
};

enum class Zone : std::uint8_t { Eyes, Mouth, Nose };

// How the head's skin opens. `Holes{}` is the record that reading "{}" gives.
struct Holes {
  float max_open = 1.0f;
  float block = 22.0f;  // hole blocks per model unit
  float kick = 0.3f;
  float high = 0.18f;
  float sweep = 0.6f;
  std::vector<Zone> keep_zones;  // zones that never open; kept as written, repeats included
  float min_gap_beats = 0.0f;
  friend bool operator==(const Holes&, const Holes&) = default;
};

}  // namespace core::face_fx

template <>
inline constexpr auto json::shape<core::face_fx::MomentKind> =
    json::enumeration<core::face_fx::MomentKind>("explode", "implode", "extrude", "deconstruct", "sweep",
                                                      "ripple", "twist", "breathe", "grid", "glitch", "skin",
                                                      "lasers", "bursts", "transition");

template <>
inline constexpr auto json::shape<core::face_fx::Zone> =
    json::enumeration<core::face_fx::Zone>("eyes", "mouth", "nose");

template <>
inline constexpr auto json::shape<core::face_fx::FxDirector> = [] {
  using core::face_fx::FxDirector;
  return json::record(
      "FxDirector", json::field("enabled", &FxDirector::enabled), json::field("bars", &FxDirector::bars),
      json::field("moments", &FxDirector::moments), json::field("length_beats", &FxDirector::length_beats),
      json::field("intensity", &FxDirector::intensity), json::field("seed", &FxDirector::seed),
      json::field("cycle", &FxDirector::cycle), json::field("exclusive", &FxDirector::exclusive),
      json::field("pair_chance", &FxDirector::pair_chance), json::field("blend_chance", &FxDirector::blend_chance),
      json::field("size", &FxDirector::size), json::field("speed", &FxDirector::speed),
      json::field("transition_bars", &FxDirector::transition_bars),
      json::field("transition_beats", &FxDirector::transition_beats),
      json::field("channels", &FxDirector::channels));
}();

template <>
inline constexpr auto json::shape<core::face_fx::Deform> = [] {
  using core::face_fx::Deform;
  return json::record(
      "Deform", json::field("pieces", &Deform::pieces), json::field("explode", &Deform::explode),
      json::field("distance", &Deform::distance), json::field("explode_xy", &Deform::explode_xy),
      json::field("spin", &Deform::spin), json::field("extrude", &Deform::extrude),
      json::field("depth", &Deform::depth), json::field("shatter", &Deform::shatter),
      json::field("breathe", &Deform::breathe), json::field("breathe_band", &Deform::breathe_band),
      json::field("ripple", &Deform::ripple), json::field("twist", &Deform::twist),
      json::field("sweep", &Deform::sweep), json::field("sweep_width", &Deform::sweep_width),
      json::field("sweep_dir", &Deform::sweep_dir), json::field("sweep_band", &Deform::sweep_band),
      json::field("sweep_bars", &Deform::sweep_bars), json::field("sweep_chance", &Deform::sweep_chance),
      json::field("sweep_break", &Deform::sweep_break), json::field("side_glow", &Deform::side_glow),
      json::field("side_band", &Deform::side_band));
}();

template <>
inline constexpr auto json::shape<core::face_fx::Holes> = [] {
  using core::face_fx::Holes;
  return json::record("Holes", json::field("max_open", &Holes::max_open), json::field("block", &Holes::block),
                      json::field("kick", &Holes::kick), json::field("high", &Holes::high),
                      json::field("sweep", &Holes::sweep), json::field("keep_zones", &Holes::keep_zones),
                      json::field("min_gap_beats", &Holes::min_gap_beats));
}();
