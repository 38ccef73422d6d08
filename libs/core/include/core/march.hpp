#pragma once
// The march world ("march_world"): one shape of the march forms, tuned by
// named parameters, coloured through palette slots and moved over the music
// by drives, with named presets the drives can switch to. Names of forms,
// parameters, drive targets and presets are checked after reading by the
// world's check (core/world_logic.hpp; core/march_params.hpp holds the names).
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/camera.hpp"
#include "core/march_params.hpp"
#include "json/record.hpp"

namespace core::march {

// The music signal that fires a drive.
enum class Source : std::uint8_t { Energy, Sub, Bass, Mid, High, Air, Onset, Kick, Beat, Bar, Groove };

// Parameter values by name. Keys are ordered by their bytes; a name given
// twice keeps its later value.
using Params = std::map<std::string, float>;

// One value per march parameter, in the order of `kParams`.
using ParamValues = std::array<float, kParams.size()>;

// One action on a parameter or on the cube motion, fired by a music signal or
// every so many beats. `to` is required; its initialiser only makes a blank
// record.
struct Drive {
  std::string to;  // a parameter name, or "twist", "solve", "scramble", "preset"
  std::optional<Source> from;
  float gain = 1.0f;
  float follow = 0.0f;  // seconds
  float threshold = 0.0f;
  float every = 0.0f;   // beats
  float offset = 0.0f;  // beats
  float ms = 0.0f;
  std::string moves;  // cube moves
  bool random = false;
  std::uint32_t count = 8;
  std::vector<std::string> presets;  // names of the world's presets
  friend bool operator==(const Drive&, const Drive&) = default;
};

// `MarchPreset{}` is the record that reading "{}" gives.
struct MarchPreset {
  Params params;
  std::optional<scene::Shot> shot;
  friend bool operator==(const MarchPreset&, const MarchPreset&) = default;
};

// `MarchWorld{}` is the record that reading "{}" gives. The palette slots are
// the four `colors` followed by the four `colors_b`.
struct MarchWorld {
  std::uint32_t form = 0;  // position in the march forms
  std::array<float, 3> center{0.0f, 0.0f, 0.0f};
  float size = 1.0f;
  std::array<std::size_t, 4> colors{1, 2, 3, 4};
  std::array<std::size_t, 4> colors_b{1, 2, 3, 4};
  float presence = 1.0f;
  Params params;  // each replaces that parameter's base value
  std::vector<Drive> drives;
  std::map<std::string, MarchPreset> presets;  // by name, ordered by its bytes; a repeat keeps the later

  // The parameter values the world starts from, in the order of `kParams`:
  // each base value, replaced by the `params` entry of the same name.
  // Entries under other names are passed over here.
  ParamValues base() const;

  friend bool operator==(const MarchWorld&, const MarchWorld&) = default;
};

}  // namespace core::march

template <>
inline constexpr auto json::shape<core::march::Source> = json::enumeration<core::march::Source>(
    "energy", "sub", "bass", "mid", "high", "air", "onset", "kick", "beat", "bar", "groove");

template <>
inline constexpr auto json::shape<core::march::Drive> = [] {
  using core::march::Drive;
  return json::record("Drive", json::field("to", &Drive::to).required(), json::field("from", &Drive::from),
                      json::field("gain", &Drive::gain), json::field("follow", &Drive::follow),
                      json::field("threshold", &Drive::threshold), json::field("every", &Drive::every),
                      json::field("offset", &Drive::offset), json::field("ms", &Drive::ms),
                      json::field("moves", &Drive::moves), json::field("random", &Drive::random),
                      json::field("count", &Drive::count), json::field("presets", &Drive::presets));
}();

template <>
inline constexpr auto json::shape<core::march::MarchPreset> = [] {
  using core::march::MarchPreset;
  return json::record("MarchPreset", json::field("params", &MarchPreset::params),
                      json::field("shot", &MarchPreset::shot));
}();

template <>
inline constexpr auto json::shape<core::march::MarchWorld> = [] {
  using core::march::MarchWorld;
  return json::record("MarchWorld", json::field("form", &MarchWorld::form), json::field("center", &MarchWorld::center),
                      json::field("size", &MarchWorld::size),
                      json::field("colors", &MarchWorld::colors, json::as_index),
                      json::field("colors_b", &MarchWorld::colors_b, json::as_index),
                      json::field("presence", &MarchWorld::presence), json::field("params", &MarchWorld::params),
                      json::field("drives", &MarchWorld::drives), json::field("presets", &MarchWorld::presets));
}();
