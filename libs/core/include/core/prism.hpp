#pragma once
// The prism field ("prism_field"): a generative world drawn from spaced
// slices of glass between an inner and an outer extent, with its palette
// slots and palettes, its reaction to the music, a glitch that breaks it up
// and a schedule of its effects. Ranges are checked after reading by the
// scene logic, not here.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/fx_channels.hpp"
#include "core/fx_schedule.hpp"
#include "json/record.hpp"

namespace core::prism {

// How strongly the music raises the field. `PrismReact{}` is the record that
// reading "{}" gives; so for every record here.
struct PrismReact {
  float kick = 0.7f;
  float bass = 0.6f;
  float high = 0.8f;
  friend bool operator==(const PrismReact&, const PrismReact&) = default;
};

struct PrismGlitch {
  float amount = 0.0f;
  std::array<float, 4> bands{0.5f, 1.0f, 0.6f, 0.8f};  // gains of four music bands
  std::uint32_t slices = 12;
  float offset = 1.5f;
  float split = 0.6f;
  float blocks = 0.25f;
  std::array<float, 2> quiet{0.35f, 0.25f};  // start and span of the gate that lets the glitch in
  float rate = 1.0f;

  // How far the music's `level` (the caller's smoothed energy) has opened
  // the gate: 0 below `quiet`[0], 1 from `quiet`[0] + `quiet`[1] on.
  float gate(float level) const;
  // The whole number of the glitch pattern at `beat`: a new one every beat at
  // rate 1, every 4 beats at the slowest rate 0.25.
  float step(float beat) const;
  // The glitch strength of each of the four bands at these band levels.
  std::array<float, 4> drives(const std::array<float, 4>& levels, float level) const;

  friend bool operator==(const PrismGlitch&, const PrismGlitch&) = default;
};

// The whole default field is `PrismField{}`: an absent key takes its member
// from it, and a nested record given replaces that member whole, its own
// absent keys taking its own defaults (which are the same values).
struct PrismField {
  std::uint32_t slices = 64;  // scaled by `quality` when drawn
  std::uint32_t per = 10;
  float spacing = 2.0f;
  float inner = 2.2f;
  float outer = 9.0f;
  float size = 0.22f;
  float speed = 0.5f;
  std::array<float, 2> center{0.0f, 0.0f};
  std::size_t look = 0;  // position in the field's looks
  float presence = 1.0f;
  float spin = 0.04f;
  std::uint32_t repeat = 16;
  float lens_radius = 3.2f;
  float edge = 0.05f;
  float glow = 2.2f;
  float film = 0.5f;
  float accent = 1.2f;
  float body = 0.03f;
  float dispersion = 0.6f;
  float fade = 0.5f;
  std::array<std::size_t, 3> colors{1, 4, 6};  // the field's palette slots
  fx_channels::Palettes palettes;
  PrismReact react;
  PrismGlitch glitch;
  worlds::FxSchedule fx;
  float near = 0.0f;
  float intro_bars = 2.0f;
  float quiet_size = 1.0f;
  float quality = 1.0f;
  std::uint64_t seed = 0;
  friend bool operator==(const PrismField&, const PrismField&) = default;
};

}  // namespace core::prism

template <>
inline constexpr auto json::shape<core::prism::PrismReact> = [] {
  using core::prism::PrismReact;
  return json::record("PrismReact", json::field("kick", &PrismReact::kick), json::field("bass", &PrismReact::bass),
                      json::field("high", &PrismReact::high));
}();

template <>
inline constexpr auto json::shape<core::prism::PrismGlitch> = [] {
  using core::prism::PrismGlitch;
  return json::record("PrismGlitch", json::field("amount", &PrismGlitch::amount),
                      json::field("bands", &PrismGlitch::bands), json::field("slices", &PrismGlitch::slices),
                      json::field("offset", &PrismGlitch::offset), json::field("split", &PrismGlitch::split),
                      json::field("blocks", &PrismGlitch::blocks), json::field("quiet", &PrismGlitch::quiet),
                      json::field("rate", &PrismGlitch::rate));
}();

template <>
inline constexpr auto json::shape<core::prism::PrismField> = [] {
  using core::prism::PrismField;
  return json::record(
      "PrismField", json::field("slices", &PrismField::slices), json::field("per", &PrismField::per),
      json::field("spacing", &PrismField::spacing), json::field("inner", &PrismField::inner),
      json::field("outer", &PrismField::outer), json::field("size", &PrismField::size),
      json::field("speed", &PrismField::speed), json::field("center", &PrismField::center),
      json::field("look", &PrismField::look, json::as_index), json::field("presence", &PrismField::presence),
      json::field("spin", &PrismField::spin), json::field("repeat", &PrismField::repeat),
      json::field("lens_radius", &PrismField::lens_radius), json::field("edge", &PrismField::edge),
      json::field("glow", &PrismField::glow), json::field("film", &PrismField::film),
      json::field("accent", &PrismField::accent), json::field("body", &PrismField::body),
      json::field("dispersion", &PrismField::dispersion), json::field("fade", &PrismField::fade),
      json::field("colors", &PrismField::colors, json::as_index), json::field("palettes", &PrismField::palettes),
      json::field("react", &PrismField::react), json::field("glitch", &PrismField::glitch),
      json::field("fx", &PrismField::fx), json::field("near", &PrismField::near),
      json::field("intro_bars", &PrismField::intro_bars), json::field("quiet_size", &PrismField::quiet_size),
      json::field("quality", &PrismField::quality), json::field("seed", &PrismField::seed));
}();
