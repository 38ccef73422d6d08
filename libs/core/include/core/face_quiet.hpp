#pragma once
// The quiet face of a face look: when the music stays quiet, the face fades
// its effects and lights down and, with a rest set, settles into a rest pose
// and breathes. These are its records; the gate that turns them and the music
// into a rest amount is in core/quiet_gate.hpp. Nothing is range-checked while
// reading; the gate limits what it uses.
#include <cstdint>
#include <optional>
#include <vector>

#include "json/record.hpp"

namespace core::face_quiet {

enum class RestPose : std::uint8_t {
  Straight,  // the head stays level
  HatDown,   // the head pitches down by `Rest::hat_down_pitch_deg`
};

// Breathing while at rest. `Breath{}` is the record that reading "{}" gives.
struct Breath {
  float rate_bpm = 14.0f;  // breaths per minute
  float pitch_deg = 0.8f;
  float roll_deg = 0.3f;
  float sway_deg = 0.6f;
  float sway_rate = 0.08f;  // cycles per second
  friend bool operator==(const Breath&, const Breath&) = default;
};

// The rest pose. `Rest{}` is the record that reading "{}" gives.
struct Rest {
  std::vector<RestPose> poses{RestPose::Straight, RestPose::HatDown};  // each rest picks one; empty: straight
  std::uint64_t seed = 0;  // mixed into the pick
  float hat_down_pitch_deg = 18.0f;
  Breath breath;
  friend bool operator==(const Rest&, const Rest&) = default;
};

// `FaceQuiet{}` (switched off) is the record that reading "{}" gives.
struct FaceQuiet {
  bool enabled = false;
  // The music plays while energy, kick or air reaches its threshold.
  float level = 0.12f;
  float kick = 0.5f;
  float high = 0.5f;
  float hold_beats = 8.0f;  // of unbroken quiet before the face rests
  float fade_s = 2.0f;      // a whole fade between awake and rest
  float lights = 0.5f;      // light level at full rest
  std::optional<Rest> rest;  // none: the face dims but keeps its pose
  friend bool operator==(const FaceQuiet&, const FaceQuiet&) = default;
};

}  // namespace core::face_quiet

template <>
inline constexpr auto json::shape<core::face_quiet::RestPose> =
    json::enumeration<core::face_quiet::RestPose>("straight", "hat_down");

template <>
inline constexpr auto json::shape<core::face_quiet::Breath> = [] {
  using core::face_quiet::Breath;
  return json::record("Breath", json::field("rate_bpm", &Breath::rate_bpm),
                      json::field("pitch_deg", &Breath::pitch_deg), json::field("roll_deg", &Breath::roll_deg),
                      json::field("sway_deg", &Breath::sway_deg), json::field("sway_rate", &Breath::sway_rate));
}();

template <>
inline constexpr auto json::shape<core::face_quiet::Rest> = [] {
  using core::face_quiet::Rest;
  return json::record("Rest", json::field("poses", &Rest::poses), json::field("seed", &Rest::seed),
                      json::field("hat_down_pitch_deg", &Rest::hat_down_pitch_deg),
                      json::field("breath", &Rest::breath));
}();

template <>
inline constexpr auto json::shape<core::face_quiet::FaceQuiet> = [] {
  using core::face_quiet::FaceQuiet;
  return json::record("FaceQuiet", json::field("enabled", &FaceQuiet::enabled),
                      json::field("level", &FaceQuiet::level), json::field("kick", &FaceQuiet::kick),
                      json::field("high", &FaceQuiet::high), json::field("hold_beats", &FaceQuiet::hold_beats),
                      json::field("fade_s", &FaceQuiet::fade_s), json::field("lights", &FaceQuiet::lights),
                      json::field("rest", &FaceQuiet::rest));
}();
