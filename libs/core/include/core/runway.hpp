#pragma once
// The runway element: a stage kit of pieces with named materials, its music
// reactions, beat-locked snaps, deconstruct burst, grid, sky presets, palette
// schedule, effect-channel plan and transformer settings. It reaches the
// renderer only through the runway expansion into plain elements.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/fx_channels.hpp"
#include "core/runway_piece.hpp"
#include "core/runway_react.hpp"
#include "core/runway_transformer.hpp"
#include "json/record.hpp"

namespace core::runway {

enum class SkyPreset : std::uint8_t { Black, Stars, Nebula, Gradient, Aurora };

// Every key has a default and none may be null; a list or map that is given,
// even empty, replaces its default whole. `Runway{}` is the record that
// reading "{}" gives.
struct Runway {
  std::map<std::string, Mat> materials;  // by name in byte order; a name given twice keeps the later record
  std::vector<Piece> pieces;
  fx_channels::Palettes palettes;
  Transformer transform;
  float repeat = 0.0f;
  float behind = 12.0f;
  React react;
  Snap snap;
  Deconstruct deconstruct;
  std::vector<SkyPreset> skies;
  float sky_intensity = 0.35f;
  WorldGrid grid;
  float prism = 0.6f;  // strength of the strips' prism colour mode, used within 0 .. 1
  fx_channels::Channels director;
  bool hero = false;
  friend bool operator==(const Runway&, const Runway&) = default;
};

// The runway as a value tree with every key of every nested record in
// declaration order; a piece's missing "alt" or "cable" and a material's
// missing "emissive_palette" are written as null.
json::Value write_runway(const Runway& runway);

}  // namespace core::runway

template <>
inline constexpr auto json::shape<core::runway::SkyPreset> =
    json::enumeration<core::runway::SkyPreset>("black", "stars", "nebula", "gradient", "aurora");

template <>
inline constexpr auto json::shape<core::runway::Runway> = [] {
  using core::runway::Runway;
  return json::record("Runway", json::field("materials", &Runway::materials), json::field("pieces", &Runway::pieces),
                      json::field("palettes", &Runway::palettes), json::field("transform", &Runway::transform),
                      json::field("repeat", &Runway::repeat), json::field("behind", &Runway::behind),
                      json::field("react", &Runway::react), json::field("snap", &Runway::snap),
                      json::field("deconstruct", &Runway::deconstruct), json::field("skies", &Runway::skies),
                      json::field("sky_intensity", &Runway::sky_intensity), json::field("grid", &Runway::grid),
                      json::field("prism", &Runway::prism), json::field("director", &Runway::director),
                      json::field("hero", &Runway::hero));
}();
