#pragma once
// The face look of a model: the look and motion of its stylised head (palette
// colours, grid and wire, neck and head pose, nods and moves, pulses, inner
// light and rays, lasers, cracks, bursts, gaze and idle motion) with the
// effect records nested in it. A set of tuning values: nothing is
// range-checked while reading; the stage logic and the renderer limit what
// they use. Colours are indexes into the scene's palette.
//
// One table serves every road: scene text and buffered element content
// (`read_face_look`, `read_buffered_face_look`), and the value trees the stage logic writes a look into,
// merges or blends, and reads back (`face_look_to_value`,
// `face_look_from_value`). Whatever the writer makes reads back equal.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/band.hpp"
#include "core/boxed.hpp"
#include "core/elements.hpp"
#include "core/eyes.hpp"
#include "core/face_fx.hpp"
#include "core/face_quiet.hpp"
#include "core/gear.hpp"
#include "core/inner.hpp"
#include "core/quiet_gate.hpp"
#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::scene {

// Which way the head nods; `up` swaps the down and return strokes.
enum class NodDir : std::uint8_t { Down, Up };

// The rest state the visual elements copy into every look each frame. It is
// no part of the look as written: never read nor written, fresh on every
// read, and two looks compare equal whatever their rest states hold.
struct HeldRest {
  face_quiet::RestState state;
  friend bool operator==(const HeldRest&, const HeldRest&) { return true; }
};

// `FaceLook{}` is the look that reading "{}" gives.
struct FaceLook {
  // Colours and grid
  std::size_t color = 1;   // grid colour
  std::size_t accent = 2;  // accent colour
  float grid = 6.0f;       // grid intensity
  float cells = 22.0f;     // scale of the face grid
  float skin = 1.0f;       // below 1 the head deconstructs
  float center = 0.0f;     // face centre height
  float sway = 0.0f;
  // Wireframe
  std::optional<std::string> wire;
  float wire_width = 1.5f;  // pixels
  float wire_dots = 3.0f;   // pixels
  float wire_glow = 1.0f;
  std::optional<std::size_t> wire_color;
  bool wire_depth = true;
  float wire_lift = 0.0015f;  // lift of the wire off the skin
  // Neck and head
  std::optional<std::array<float, 3>> neck;            // neck pivot; none leaves the head rig off
  std::array<float, 2> neck_band{-0.07f, 0.05f};       // where the rig's weight blends from torso to head
  std::array<float, 2> neck_side{0.13f, 0.22f};        // where the weight falls off to the sides
  float neck_tilt = 0.25f;
  float head_yaw = 0.0f;
  float head_pitch = 0.0f;
  float look = 0.0f;        // size of the random look-around turns
  float look_rate = 12.0f;  // looks per minute
  float nod = 0.0f;
  // Head moves (a text of steps, not a nested record)
  std::string moves;
  float move_amount = 6.0f;
  float move_push = 0.012f;
  float move_accent = 1.5f;
  float move_attack = 0.15f;
  float move_decay = 0.35f;
  std::uint32_t wire_segments = 1;
  float wire_snap = 0.0f;
  // Pulse and regions
  float pulse = 0.0f;
  float pulse_speed = 0.25f;
  float pulse_width = 0.012f;
  float regions = 0.0f;
  float region_beats = 1.0f;
  float accent_region = 0.0f;
  float accent_beats = 4.0f;
  // Inner light and rays
  float inner_light = 0.0f;
  float inner_radius = 10.0f;
  float rays = 0.0f;
  float ray_length = 0.25f;
  float ray_share = 0.04f;
  visuals::Band ray_band = visuals::Band::Bass;
  // Dissolve, growth and overlays
  float dissolve = 0.0f;
  float dissolve_bars = 2.0f;
  float grow_bars = 0.0f;  // bars per sweep of the grow radius
  float glitch = 0.0f;
  float halo = 0.0f;
  float eye_rings = 0.0f;
  float sparks = 0.0f;
  // Lasers
  float lasers = 0.0f;
  float laser_length = 8.0f;  // in wire heights
  float laser_width = 28.0f;  // root width, pixels
  float laser_hold = 0.45f;   // seconds
  std::array<std::size_t, 3> laser_colors{2, 5, 4};  // bass, mid and high beams
  bool laser_auto = true;
  std::array<std::uint32_t, 2> laser_on_bars{4, 8};
  std::array<std::uint32_t, 2> laser_off_bars{4, 8};
  float laser_rate = 0.3f;
  float laser_single = 0.25f;
  std::uint64_t laser_seed = 0;
  std::array<float, 2> laser_lead{0.1f, 0.25f};
  // Cracks
  float cracks = 1.0f;
  float crack_size = 0.22f;
  std::uint32_t crack_branches = 5;
  float crack_glow = 2.7f;
  float crack_heal_bars = 1.0f;
  // Bursts
  float bursts = 0.0f;
  visuals::Band burst_band = visuals::Band::Bass;
  float burst_life = 1.2f;
  float burst_speed = 0.9f;
  std::uint32_t burst_count = 1600;
  // Nods
  float nod_amount = 0.0f;
  float nod_downbeat = 1.4f;
  float nod_jitter = 0.15f;
  bool nod_on_kicks = false;
  float nod_max_rate = 2.2f;
  float nod_down_s = 0.2f;
  float nod_return_s = 0.38f;
  float nod_roll = 0.5f;
  float nod_rest = 0.0f;
  NodDir nod_dir = NodDir::Down;
  // Gaze, jitter and idle motion
  std::optional<std::array<float, 2>> gaze_range;
  float gaze_pitch = 0.0f;
  float gaze_drift = 0.0f;
  float pose_jitter = 0.0f;
  float time_jitter = 0.0f;
  std::vector<float> gaze_targets;
  std::array<float, 2> gaze_dwell{1.5f, 4.0f};  // seconds
  std::optional<std::array<float, 2>> gaze_dwell_beats;
  std::array<float, 2> gaze_turn{0.45f, 0.8f};  // seconds
  float idle_amount = 0.0f;
  float idle_rate = 0.25f;
  float yaw_limit = 35.0f;  // degrees
  // Effects and nested records
  std::array<float, 4> fx{0.0f, 0.0f, 0.0f, 0.0f};  // grid program: on, bars per step, cage every n, music floor
  float grid_visible = 1.0f;                        // a number, not a boolean
  face_fx::Deform deform;
  face_fx::FxDirector fx_director;
  face_fx::Holes holes;
  std::optional<eyes::EyesLook> eyes;
  std::optional<eyes::EyeSwarm> swarm;
  Boxed<gear::Gear> gear;
  Boxed<elements::Elements> elements;
  std::optional<inner::InnerRays> inner_rays;
  std::optional<face_quiet::FaceQuiet> quiet;

  HeldRest rest;  // run-time state, see `HeldRest`

  friend bool operator==(const FaceLook&, const FaceLook&) = default;
};

// A face look on the scene road: JSON text read straight (values kept whole
// become sorted trees) ...
std::expected<FaceLook, json::Error> read_face_look(std::string_view text);
// ... or buffered element content (an over-long array names the element
// count; a keyword also takes an empty object as its unit value).
std::expected<FaceLook, json::Error> read_buffered_face_look(const json::Value& buffered);

// A face look from a value tree of the stage logic, keys in byte order.
std::expected<FaceLook, json::Error> face_look_from_value(const json::Value& value);

// Always an object, keys in byte order: the eleven optional fields are left
// out when absent, `moves` and `gaze_targets` when empty; every other field
// is written, default or not. A non-finite number is written as null, which
// does not read back.
json::Value face_look_to_value(const FaceLook& look);

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::NodDir> =
    json::enumeration<core::scene::NodDir>("down", "up");

template <>
inline constexpr auto json::shape<core::scene::FaceLook> = [] {
  using core::AsBoxed;
  using core::box_is_empty;
  using core::scene::FaceLook;
  constexpr auto empty = [](const auto& items) { return items.empty(); };
  return json::record(
      "FaceLook", json::field("color", &FaceLook::color, json::as_index),
      json::field("accent", &FaceLook::accent, json::as_index), json::field("grid", &FaceLook::grid),
      json::field("cells", &FaceLook::cells), json::field("skin", &FaceLook::skin),
      json::field("center", &FaceLook::center), json::field("sway", &FaceLook::sway),
      json::field("wire", &FaceLook::wire), json::field("wire_width", &FaceLook::wire_width),
      json::field("wire_dots", &FaceLook::wire_dots), json::field("wire_glow", &FaceLook::wire_glow),
      json::field("wire_color", &FaceLook::wire_color, json::as_index),
      json::field("wire_depth", &FaceLook::wire_depth), json::field("wire_lift", &FaceLook::wire_lift),
      json::field("neck", &FaceLook::neck), json::field("neck_band", &FaceLook::neck_band),
      json::field("neck_side", &FaceLook::neck_side), json::field("neck_tilt", &FaceLook::neck_tilt),
      json::field("head_yaw", &FaceLook::head_yaw), json::field("head_pitch", &FaceLook::head_pitch),
      json::field("look", &FaceLook::look), json::field("look_rate", &FaceLook::look_rate),
      json::field("nod", &FaceLook::nod), json::field("moves", &FaceLook::moves).omit_when(empty),
      json::field("move_amount", &FaceLook::move_amount), json::field("move_push", &FaceLook::move_push),
      json::field("move_accent", &FaceLook::move_accent), json::field("move_attack", &FaceLook::move_attack),
      json::field("move_decay", &FaceLook::move_decay), json::field("wire_segments", &FaceLook::wire_segments),
      json::field("wire_snap", &FaceLook::wire_snap), json::field("pulse", &FaceLook::pulse),
      json::field("pulse_speed", &FaceLook::pulse_speed), json::field("pulse_width", &FaceLook::pulse_width),
      json::field("regions", &FaceLook::regions), json::field("region_beats", &FaceLook::region_beats),
      json::field("accent_region", &FaceLook::accent_region), json::field("accent_beats", &FaceLook::accent_beats),
      json::field("inner_light", &FaceLook::inner_light), json::field("inner_radius", &FaceLook::inner_radius),
      json::field("rays", &FaceLook::rays), json::field("ray_length", &FaceLook::ray_length),
      json::field("ray_share", &FaceLook::ray_share), json::field("ray_band", &FaceLook::ray_band),
      json::field("dissolve", &FaceLook::dissolve), json::field("dissolve_bars", &FaceLook::dissolve_bars),
      json::field("grow_bars", &FaceLook::grow_bars), json::field("glitch", &FaceLook::glitch),
      json::field("halo", &FaceLook::halo), json::field("eye_rings", &FaceLook::eye_rings),
      json::field("sparks", &FaceLook::sparks), json::field("lasers", &FaceLook::lasers),
      json::field("laser_length", &FaceLook::laser_length), json::field("laser_width", &FaceLook::laser_width),
      json::field("laser_hold", &FaceLook::laser_hold),
      json::field("laser_colors", &FaceLook::laser_colors, json::as_index),
      json::field("laser_auto", &FaceLook::laser_auto), json::field("laser_on_bars", &FaceLook::laser_on_bars),
      json::field("laser_off_bars", &FaceLook::laser_off_bars), json::field("laser_rate", &FaceLook::laser_rate),
      json::field("laser_single", &FaceLook::laser_single), json::field("laser_seed", &FaceLook::laser_seed),
      json::field("laser_lead", &FaceLook::laser_lead), json::field("cracks", &FaceLook::cracks),
      json::field("crack_size", &FaceLook::crack_size), json::field("crack_branches", &FaceLook::crack_branches),
      json::field("crack_glow", &FaceLook::crack_glow), json::field("crack_heal_bars", &FaceLook::crack_heal_bars),
      json::field("bursts", &FaceLook::bursts), json::field("burst_band", &FaceLook::burst_band),
      json::field("burst_life", &FaceLook::burst_life), json::field("burst_speed", &FaceLook::burst_speed),
      json::field("burst_count", &FaceLook::burst_count), json::field("nod_amount", &FaceLook::nod_amount),
      json::field("nod_downbeat", &FaceLook::nod_downbeat), json::field("nod_jitter", &FaceLook::nod_jitter),
      json::field("nod_on_kicks", &FaceLook::nod_on_kicks), json::field("nod_max_rate", &FaceLook::nod_max_rate),
      json::field("nod_down_s", &FaceLook::nod_down_s), json::field("nod_return_s", &FaceLook::nod_return_s),
      json::field("nod_roll", &FaceLook::nod_roll), json::field("nod_rest", &FaceLook::nod_rest),
      json::field("nod_dir", &FaceLook::nod_dir), json::field("gaze_range", &FaceLook::gaze_range),
      json::field("gaze_pitch", &FaceLook::gaze_pitch), json::field("gaze_drift", &FaceLook::gaze_drift),
      json::field("pose_jitter", &FaceLook::pose_jitter), json::field("time_jitter", &FaceLook::time_jitter),
      json::field("gaze_targets", &FaceLook::gaze_targets).omit_when(empty),
      json::field("gaze_dwell", &FaceLook::gaze_dwell), json::field("gaze_dwell_beats", &FaceLook::gaze_dwell_beats),
      json::field("gaze_turn", &FaceLook::gaze_turn), json::field("idle_amount", &FaceLook::idle_amount),
      json::field("idle_rate", &FaceLook::idle_rate), json::field("yaw_limit", &FaceLook::yaw_limit),
      json::field("fx", &FaceLook::fx), json::field("grid_visible", &FaceLook::grid_visible),
      json::field("deform", &FaceLook::deform), json::field("fx_director", &FaceLook::fx_director),
      json::field("holes", &FaceLook::holes), json::field("eyes", &FaceLook::eyes),
      json::field("swarm", &FaceLook::swarm),
      json::field("gear", &FaceLook::gear, AsBoxed{}).omit_when(box_is_empty),
      json::field("elements", &FaceLook::elements, AsBoxed{}).omit_when(box_is_empty),
      json::field("inner_rays", &FaceLook::inner_rays), json::field("quiet", &FaceLook::quiet));
}();
