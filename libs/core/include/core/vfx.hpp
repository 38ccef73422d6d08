#pragma once
// The visual effect element ("vfx"): a flipbook, a procedural volume or one of
// the fractal, lattice and chain looks, placed around the head and fired on
// the music. Every key has a default; ranges (frame rate, atlas grid, look
// parameters) are checked after reading by `Vfx::validate`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/band.hpp"
#include "json/record.hpp"

namespace core::vfx {

// "flipbook" plays the atlas named by `src`; "plasma" to "clouds" are
// procedural volumes; the last three draw the look records of `Vfx`.
enum class VfxKind : std::uint8_t { Flipbook, Plasma, Fire, Smoke, Clouds, Fractal, Lattice, Chains };

enum class VfxAnchor : std::uint8_t { World, Head, Crown, Shoulders, Bottom };

// When the effect fires.
enum class VfxMode : std::uint8_t { Always, Bar, Kick, Band, Manual };

// `VfxTrigger{}` is the record that reading "{}" gives; so for every record here.
struct VfxTrigger {
  VfxMode mode = VfxMode::Always;
  float every = 4.0f;  // bars, in mode "bar"
  visuals::Band band = visuals::Band::Bass;
  float threshold = 0.5f;
  float cooldown = 0.5f;
  friend bool operator==(const VfxTrigger&, const VfxTrigger&) = default;
};

// The beat flash.
struct Flash {
  float every = 2.0f;
  float share = 0.5f;
  float decay = 0.4f;
  float radius = 0.3f;
  float gain = 4.0f;
  std::vector<std::size_t> colors;  // palette indexes, repeats kept
  float rim = 0.0f;
  friend bool operator==(const Flash&, const Flash&) = default;
};

// The large glass fractal.
struct FractalLook {
  float density = 1.0f;
  float morph = 0.5f;
  friend bool operator==(const FractalLook&, const FractalLook&) = default;
};

// Circles in tilted planes through the effect box's centre, cut into arcs.
struct LatticeLook {
  std::uint32_t rings = 5;
  float arc = 0.7f;   // share of each ring drawn
  float tilt = 0.9f;  // of the ring planes
  friend bool operator==(const LatticeLook&, const LatticeLook&) = default;
};

// Vertical chains, each in its own depth plane.
struct ChainLook {
  std::uint32_t strands = 4;
  float link = 0.1f;  // link length as a share of the effect box's height
  float sway = 0.05f;
  friend bool operator==(const ChainLook&, const ChainLook&) = default;
};

// Colours are palette indexes. The nested records are never optional: null
// under their keys is refused, and an absent key is the record of defaults.
struct Vfx {
  std::string name;
  std::uint32_t cue = 0;
  VfxKind kind = VfxKind::Flipbook;
  std::optional<std::string> src;      // the emission atlas: one PNG or a folder of PNG frames
  std::optional<std::string> density;  // a density atlas PNG the size of the emission atlas
  std::optional<std::string> motion;   // a motion-vector atlas PNG for blending frames
  float motion_strength = 0.05f;
  float glow_mix = 1.0f;
  float pulse = 0.0f;
  std::uint32_t cols = 1;  // atlas grid
  std::uint32_t rows = 1;
  std::optional<std::uint32_t> frames;
  float fps = 30.0f;
  bool loop = false;
  float duration = 0.0f;
  VfxAnchor anchor = VfxAnchor::Head;
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  float size = 0.3f;
  std::size_t color = 0;
  std::size_t color2 = 0;
  float grade = 0.0f;
  float intensity = 2.0f;
  float opacity = 1.0f;
  float soft = 0.04f;
  VfxTrigger trigger;
  visuals::Band band = visuals::Band::Bass;
  float react = 0.5f;
  float speed = 1.0f;
  float light = 0.0f;
  std::array<float, 3> light_offset{0.0f, 0.0f, 0.0f};
  float beam = 0.0f;
  Flash flash;
  FractalLook fractal;
  LatticeLook lattice;
  ChainLook chains;

  // The first failing check, in a fixed order: a flipbook's source, the
  // atlas grid, frame rate, motion strength, pulse, the motion atlas's
  // source, size, beam, flash rim, lattice and chains looks (whatever the
  // kind), a bar trigger's period. A NaN fails a range, except the trigger's
  // period.
  std::expected<void, std::string> validate() const;

  friend bool operator==(const Vfx&, const Vfx&) = default;
};

}  // namespace core::vfx

template <>
inline constexpr auto json::shape<core::vfx::VfxKind> = json::enumeration<core::vfx::VfxKind>(
    "flipbook", "plasma", "fire", "smoke", "clouds", "fractal", "lattice", "chains");

template <>
inline constexpr auto json::shape<core::vfx::VfxAnchor> =
    json::enumeration<core::vfx::VfxAnchor>("world", "head", "crown", "shoulders", "bottom");

template <>
inline constexpr auto json::shape<core::vfx::VfxMode> =
    json::enumeration<core::vfx::VfxMode>("always", "bar", "kick", "band", "manual");

template <>
inline constexpr auto json::shape<core::vfx::VfxTrigger> = [] {
  using core::vfx::VfxTrigger;
  return json::record("VfxTrigger", json::field("mode", &VfxTrigger::mode), json::field("every", &VfxTrigger::every),
                      json::field("band", &VfxTrigger::band), json::field("threshold", &VfxTrigger::threshold),
                      json::field("cooldown", &VfxTrigger::cooldown));
}();

template <>
inline constexpr auto json::shape<core::vfx::Flash> = [] {
  using core::vfx::Flash;
  return json::record("Flash", json::field("every", &Flash::every), json::field("share", &Flash::share),
                      json::field("decay", &Flash::decay), json::field("radius", &Flash::radius),
                      json::field("gain", &Flash::gain), json::field("colors", &Flash::colors, json::as_index),
                      json::field("rim", &Flash::rim));
}();

template <>
inline constexpr auto json::shape<core::vfx::FractalLook> = [] {
  using core::vfx::FractalLook;
  return json::record("FractalLook", json::field("density", &FractalLook::density),
                      json::field("morph", &FractalLook::morph));
}();

template <>
inline constexpr auto json::shape<core::vfx::LatticeLook> = [] {
  using core::vfx::LatticeLook;
  return json::record("LatticeLook", json::field("rings", &LatticeLook::rings), json::field("arc", &LatticeLook::arc),
                      json::field("tilt", &LatticeLook::tilt));
}();

template <>
inline constexpr auto json::shape<core::vfx::ChainLook> = [] {
  using core::vfx::ChainLook;
  return json::record("ChainLook", json::field("strands", &ChainLook::strands), json::field("link", &ChainLook::link),
                      json::field("sway", &ChainLook::sway));
}();

template <>
inline constexpr auto json::shape<core::vfx::Vfx> = [] {
  using core::vfx::Vfx;
  return json::record(
      "Vfx", json::field("name", &Vfx::name), json::field("cue", &Vfx::cue), json::field("kind", &Vfx::kind),
      json::field("src", &Vfx::src), json::field("density", &Vfx::density), json::field("motion", &Vfx::motion),
      json::field("motion_strength", &Vfx::motion_strength), json::field("glow_mix", &Vfx::glow_mix),
      json::field("pulse", &Vfx::pulse), json::field("cols", &Vfx::cols), json::field("rows", &Vfx::rows),
      json::field("frames", &Vfx::frames), json::field("fps", &Vfx::fps), json::field("loop", &Vfx::loop),
      json::field("duration", &Vfx::duration), json::field("anchor", &Vfx::anchor),
      json::field("position", &Vfx::position), json::field("size", &Vfx::size),
      json::field("color", &Vfx::color, json::as_index), json::field("color2", &Vfx::color2, json::as_index),
      json::field("grade", &Vfx::grade), json::field("intensity", &Vfx::intensity),
      json::field("opacity", &Vfx::opacity), json::field("soft", &Vfx::soft), json::field("trigger", &Vfx::trigger),
      json::field("band", &Vfx::band), json::field("react", &Vfx::react), json::field("speed", &Vfx::speed),
      json::field("light", &Vfx::light), json::field("light_offset", &Vfx::light_offset),
      json::field("beam", &Vfx::beam), json::field("flash", &Vfx::flash), json::field("fractal", &Vfx::fractal),
      json::field("lattice", &Vfx::lattice), json::field("chains", &Vfx::chains));
}();
