#pragma once
// The orbit element ("orbit"): bodies circling the head at a distance in head
// radii, with glitch, hue and flow movements on music bands and an optional
// beat-synchronised scale pulse. Every key has a default; the limits (at most
// 48 bodies, a non-empty kind list, radius, size, tumble and clearance) are
// checked after reading by `Orbit::validate`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/band.hpp"
#include "core/elements.hpp"
#include "json/record.hpp"

namespace core::vfx {

enum class OrbitKind : std::uint8_t {
  Prism,  // glass solid: a triangular prism
  Shard,  // glass solid: a faceted shard
  Ring,   // glass solid: a torus ring
  Swirl,  // glitter flowing in curl-noise streams
  Leak,   // a soft light streak along one edge of the frame
  Cloud,  // glitter and bokeh discs
  Lens,   // glass solid: a biconvex lens disc
};

// Every kind once, in declaration order: what an orbit without "kinds" uses.
// Each call returns a new list.
inline std::vector<OrbitKind> orbit_kinds() {
  return {OrbitKind::Prism, OrbitKind::Shard, OrbitKind::Ring, OrbitKind::Swirl,
          OrbitKind::Leak,  OrbitKind::Cloud, OrbitKind::Lens};
}

// `Orbit{}` is the record that reading "{}" gives. Colours are palette indexes.
struct Orbit {
  std::uint32_t count = 10;
  std::vector<OrbitKind> kinds = vfx::orbit_kinds();  // given: kept as written, repeats and all
  std::array<float, 2> radius{1.7f, 3.2f};  // [min, max] head radii
  std::array<float, 2> size{0.05f, 0.16f};  // [min, max]
  float clear = 1.15f;                      // head radii kept clear around the face
  std::size_t color = 0;
  std::size_t color2 = 0;
  float intensity = 1.0f;
  float glitch = 0.6f;
  visuals::Band glitch_band = visuals::Band::High;
  float hue = 0.25f;
  visuals::Band hue_band = visuals::Band::Mid;
  float drift = 1.0f;
  std::optional<elements::BeatScale> pulse;
  float refract = 0.025f;
  float dispersion = 0.5f;
  float neon = 0.0f;
  float tumble = 0.5f;  // turns per 16 beats
  visuals::Band flow_band = visuals::Band::Mid;
  std::optional<std::uint64_t> seed;  // none differs from 0

  // The first failing check: count, kinds, radius, size, tumble, clearance.
  // A NaN fails a range, except the clearance.
  std::expected<void, std::string> validate() const;

  friend bool operator==(const Orbit&, const Orbit&) = default;
};

}  // namespace core::vfx

template <>
inline constexpr auto json::shape<core::vfx::OrbitKind> =
    json::enumeration<core::vfx::OrbitKind>("prism", "shard", "ring", "swirl", "leak", "cloud", "lens");

template <>
inline constexpr auto json::shape<core::vfx::Orbit> = [] {
  using core::vfx::Orbit;
  return json::record(
      "Orbit", json::field("count", &Orbit::count), json::field("kinds", &Orbit::kinds),
      json::field("radius", &Orbit::radius), json::field("size", &Orbit::size), json::field("clear", &Orbit::clear),
      json::field("color", &Orbit::color, json::as_index), json::field("color2", &Orbit::color2, json::as_index),
      json::field("intensity", &Orbit::intensity), json::field("glitch", &Orbit::glitch),
      json::field("glitch_band", &Orbit::glitch_band), json::field("hue", &Orbit::hue),
      json::field("hue_band", &Orbit::hue_band), json::field("drift", &Orbit::drift),
      json::field("pulse", &Orbit::pulse), json::field("refract", &Orbit::refract),
      json::field("dispersion", &Orbit::dispersion), json::field("neon", &Orbit::neon),
      json::field("tumble", &Orbit::tumble), json::field("flow_band", &Orbit::flow_band),
      json::field("seed", &Orbit::seed));
}();
