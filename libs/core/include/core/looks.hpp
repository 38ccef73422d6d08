#pragma once
// The skin shading of a model or subject, and the light body of a model: an
// unlit glowing body drawn solid or as a lattice of dots. Nothing is clamped
// while reading; the renderer limits the values it uses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace core::scene {

// `SkinLook{}` is the record that reading "{}" gives.
struct SkinLook {
  float roughness = 0.5f;  // of the broad specular lobe
  float spec = 1.0f;       // weight of the broad specular lobe
  float wet_roughness = 0.15f;
  float wet = 0.4f;
  std::optional<std::string> normal;  // normal map file
  float normal_strength = 1.0f;
  std::optional<std::string> ao;  // cavity map file
  float ao_strength = 1.0f;
  float wrap = 0.3f;  // of the diffuse light around the shading edge
  float metal = 0.0f;
  friend bool operator==(const SkinLook&, const SkinLook&) = default;
};

enum class BodyState : std::uint8_t { Solid, Dots, Off };

// `BodyLook{}` is the record that reading "{}" gives.
struct BodyLook {
  float emit = 6.0f;       // light of the solid body
  float rim = 0.5f;        // rim share
  float dot_emit = 3.0f;   // light of the dots
  float dot_cells = 60.0f;  // dot cells per model unit
  float dot_size = 0.22f;   // dot radius as a share of a cell
  float dot_keep = 0.7f;    // share of the dots that are lit
  std::vector<BodyState> states;  // one per camera shot, cycling; empty: solid
  friend bool operator==(const BodyLook&, const BodyLook&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::SkinLook> = [] {
  using core::scene::SkinLook;
  return json::record("SkinLook", json::field("roughness", &SkinLook::roughness),
                      json::field("spec", &SkinLook::spec), json::field("wet_roughness", &SkinLook::wet_roughness),
                      json::field("wet", &SkinLook::wet), json::field("normal", &SkinLook::normal),
                      json::field("normal_strength", &SkinLook::normal_strength), json::field("ao", &SkinLook::ao),
                      json::field("ao_strength", &SkinLook::ao_strength), json::field("wrap", &SkinLook::wrap),
                      json::field("metal", &SkinLook::metal));
}();

template <>
inline constexpr auto json::shape<core::scene::BodyState> =
    json::enumeration<core::scene::BodyState>("solid", "dots", "off");

template <>
inline constexpr auto json::shape<core::scene::BodyLook> = [] {
  using core::scene::BodyLook;
  return json::record("BodyLook", json::field("emit", &BodyLook::emit), json::field("rim", &BodyLook::rim),
                      json::field("dot_emit", &BodyLook::dot_emit), json::field("dot_cells", &BodyLook::dot_cells),
                      json::field("dot_size", &BodyLook::dot_size), json::field("dot_keep", &BodyLook::dot_keep),
                      json::field("states", &BodyLook::states));
}();
