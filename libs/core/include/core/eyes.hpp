#pragma once
// The modelled eyes of a face look and its eye swarm. Plain records; nothing
// is range-checked while reading, the renderer limits what it uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/fx_channels.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::eyes {

// Where one eye sits on the face model (normalised model space) and what its
// iris looks like. The first six fields are required.
struct EyeFit {
  std::array<float, 3> iris{};  // iris centre; the eyeball sits behind it
  float iris_radius = 0.0f;
  std::array<float, 2> inner{};  // corners of the eye opening
  std::array<float, 2> outer{};
  std::array<float, 2> lids{};             // upper lid height, lower lid depth at rest
  std::array<float, 3> color{};            // iris colour; only its hue when drawn from the scan
  std::optional<std::array<float, 2>> uv;  // scan texture coordinates of the painted iris; absent: procedural
  std::array<float, 2> uv_x{};             // change of `uv` per unit along x of the iris plane
  std::array<float, 2> uv_y{};
  friend bool operator==(const EyeFit &, const EyeFit &) = default;
};

// The eye look of a face: both fits, shading shared by the eyes, gaze and
// blinks. "left" and "right" are required.
struct EyesLook {
  bool enabled = true;
  EyeFit left;
  EyeFit right;
  float radius = 0.031f;  // eyeball radius
  float proud = 0.0005f;
  float cornea = 1.0f;
  float pupil = 0.34f;  // share of the iris radius
  float depth = 1.0f;
  float limbus = 0.6f;
  std::optional<std::array<float, 3>> sclera;  // absent: 0.92, 0.89, 0.86
  float veins = 0.3f;
  float wet = 1.0f;
  float wet_roughness = 0.04f;
  float env = 1.0f;
  float ao = 0.8f;
  bool socket = true;
  float lid_band = 0.014f;
  float target = 6.0f;  // distance of the point both eyes aim at
  float saccade_ms = 45.0f;
  float lead_ms = 50.0f;
  float micro = 0.3f;
  float micro_rate = 2.0f;
  float drift = 0.15f;
  float camera_lock = 0.25f;
  std::array<float, 2> camera_lock_s{1.5f, 5.0f};  // [shortest, longest] hold, seconds
  float lock_blink = 0.6f;
  float glance = 12.0f;
  float glance_rate = 12.0f;  // per minute
  bool blink = true;
  float blink_rate = 12.0f;  // per minute
  float blink_speed = 1.0f;
  float double_blink = 0.15f;
  float lid_follow = 0.6f;
  std::uint64_t seed = 0;
  friend bool operator==(const EyesLook &, const EyesLook &) = default;
};

// Copies of the eye pair spread over the stage. `EyeSwarm{}` is the record
// that reading "{}" gives.
struct EyeSwarm {
  bool enabled = true;
  std::uint32_t pairs = 36;
  std::array<float, 3> area{0.85f, 0.75f, 0.25f};
  std::array<float, 3> offset{};
  std::array<float, 2> size{0.3f, 0.5f};  // [smallest, largest] copy scale
  float hover = 0.08f;
  float hover_rate = 2.5f;
  float tilt = 12.0f;                      // degrees
  std::array<float, 2> dwell{0.5f, 2.2f};  // seconds
  float range = 30.0f;                     // degrees
  float saccade_ms = 60.0f;
  float look_chance = 0.6f;
  std::array<float, 2> look_beats{4.0f, 8.0f};
  float build_beats = 0.5f;
  float stagger_beats = 4.0f;
  std::uint32_t slices = 7;
  float slide = 0.6f;          // crop widths
  std::size_t edge_color = 5;  // scene palette index
  float edge = 0.8f;
  std::array<float, 3> crop{1.9f, 2.1f, 0.3f};  // half width, half height, feather share
  std::uint32_t tris = 4000;
  float world_dim = 0.6f;
  std::optional<fx_channels::ChannelKeys> schedule;  // the swarm's own "eyes" channel plan
  std::uint64_t seed = 0;
  friend bool operator==(const EyeSwarm &, const EyeSwarm &) = default;
};

// Objects that read back equal; an absent optional is left out, a non-finite
// number is written as null (and so does not read back).
json::Value write_eyes_look(const EyesLook &look);
json::Value write_eye_swarm(const EyeSwarm &swarm);

}  // namespace core::eyes

template <>
inline constexpr auto json::shape<core::eyes::EyeFit> = [] {
  using core::eyes::EyeFit;
  return json::record("EyeFit", json::field("iris", &EyeFit::iris).required(),
                      json::field("iris_radius", &EyeFit::iris_radius).required(),
                      json::field("inner", &EyeFit::inner).required(), json::field("outer", &EyeFit::outer).required(),
                      json::field("lids", &EyeFit::lids).required(), json::field("color", &EyeFit::color).required(),
                      json::field("uv", &EyeFit::uv), json::field("uv_x", &EyeFit::uv_x),
                      json::field("uv_y", &EyeFit::uv_y));
}();

template <>
inline constexpr auto json::shape<core::eyes::EyesLook> = [] {
  using core::eyes::EyesLook;
  return json::record(
      "EyesLook", json::field("enabled", &EyesLook::enabled), json::field("left", &EyesLook::left).required(),
      json::field("right", &EyesLook::right).required(), json::field("radius", &EyesLook::radius),
      json::field("proud", &EyesLook::proud), json::field("cornea", &EyesLook::cornea),
      json::field("pupil", &EyesLook::pupil), json::field("depth", &EyesLook::depth),
      json::field("limbus", &EyesLook::limbus), json::field("sclera", &EyesLook::sclera),
      json::field("veins", &EyesLook::veins), json::field("wet", &EyesLook::wet),
      json::field("wet_roughness", &EyesLook::wet_roughness), json::field("env", &EyesLook::env),
      json::field("ao", &EyesLook::ao), json::field("socket", &EyesLook::socket),
      json::field("lid_band", &EyesLook::lid_band), json::field("target", &EyesLook::target),
      json::field("saccade_ms", &EyesLook::saccade_ms), json::field("lead_ms", &EyesLook::lead_ms),
      json::field("micro", &EyesLook::micro), json::field("micro_rate", &EyesLook::micro_rate),
      json::field("drift", &EyesLook::drift), json::field("camera_lock", &EyesLook::camera_lock),
      json::field("camera_lock_s", &EyesLook::camera_lock_s), json::field("lock_blink", &EyesLook::lock_blink),
      json::field("glance", &EyesLook::glance), json::field("glance_rate", &EyesLook::glance_rate),
      json::field("blink", &EyesLook::blink), json::field("blink_rate", &EyesLook::blink_rate),
      json::field("blink_speed", &EyesLook::blink_speed), json::field("double_blink", &EyesLook::double_blink),
      json::field("lid_follow", &EyesLook::lid_follow), json::field("seed", &EyesLook::seed));
}();

template <>
inline constexpr auto json::shape<core::eyes::EyeSwarm> = [] {
  using core::eyes::EyeSwarm;
  return json::record(
      "EyeSwarm", json::field("enabled", &EyeSwarm::enabled), json::field("pairs", &EyeSwarm::pairs),
      json::field("area", &EyeSwarm::area), json::field("offset", &EyeSwarm::offset),
      json::field("size", &EyeSwarm::size), json::field("hover", &EyeSwarm::hover),
      json::field("hover_rate", &EyeSwarm::hover_rate), json::field("tilt", &EyeSwarm::tilt),
      json::field("dwell", &EyeSwarm::dwell), json::field("range", &EyeSwarm::range),
      json::field("saccade_ms", &EyeSwarm::saccade_ms), json::field("look_chance", &EyeSwarm::look_chance),
      json::field("look_beats", &EyeSwarm::look_beats), json::field("build_beats", &EyeSwarm::build_beats),
      json::field("stagger_beats", &EyeSwarm::stagger_beats), json::field("slices", &EyeSwarm::slices),
      json::field("slide", &EyeSwarm::slide), json::field("edge_color", &EyeSwarm::edge_color, json::as_index),
      json::field("edge", &EyeSwarm::edge), json::field("crop", &EyeSwarm::crop), json::field("tris", &EyeSwarm::tris),
      json::field("world_dim", &EyeSwarm::world_dim), json::field("schedule", &EyeSwarm::schedule),
      json::field("seed", &EyeSwarm::seed));
}();
