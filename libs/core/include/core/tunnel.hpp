#pragma once
// The fractal tunnel ("fractal_tunnel"): a generative world flown through,
// rings of folded panels with lines and accents, its palette slots and
// palettes, its reaction to the music and a schedule of its effects; held, it
// stands still in front of the camera instead. (The plain tunnel element is
// core/ring_tunnel.hpp.) Ranges are checked after reading by the scene logic,
// not here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/fx_channels.hpp"
#include "core/fx_schedule.hpp"
#include "json/record.hpp"

namespace core::tunnel {

// How strongly the music raises the line ("kick"), panel ("bass") and accent
// ("high") gains. `TunnelReact{}` is the record that reading "{}" gives; so
// for `Held`.
struct TunnelReact {
  float kick = 0.8f;
  float bass = 0.6f;
  float high = 0.8f;
  friend bool operator==(const TunnelReact&, const TunnelReact&) = default;
};

// The held tunnel.
struct Held {
  float start = 3.0f;   // depth of the nearest ring drawn
  float quiet = 0.35f;  // share of the gain that stays while the music is quiet
  friend bool operator==(const Held&, const Held&) = default;
};

// The whole default tunnel is `FractalTunnel{}`: an absent key takes its
// member from it, and a nested record given replaces that member whole, its
// own absent keys taking its own defaults (which are the same values).
struct FractalTunnel {
  std::uint32_t rings = 72;   // scaled by `quality` when drawn
  std::uint32_t around = 48;  // panels around each ring
  float spacing = 2.4f;       // metres between rings
  float radius = 6.0f;
  float depth = 0.55f;  // of a ring's band, as a share of the spacing
  float lip = 0.1f;     // share of a ring's front face
  float speed = 0.6f;   // metres per beat
  std::array<float, 2> center{0.0f, 0.0f};  // of the flight axis
  std::size_t look = 0;                     // position in the tunnel's looks
  float presence = 1.0f;
  std::uint32_t folds = 4;  // fold iterations of the panel pattern
  float spin = 0.05f;       // radians per beat
  float counter = 0.6f;     // share by which alternate rings turn against the spin
  float line = 0.035f;
  float glow = 2.5f;    // line gain
  float accent = 1.5f;  // accent gain
  float panel = 0.06f;  // panel gain
  float fade = 0.55f;
  std::array<std::size_t, 3> colors{1, 6, 2};  // palette slots of the line, accent and panel
  fx_channels::Palettes palettes;
  TunnelReact react;
  worlds::FxSchedule fx;
  float intro_bars = 2.0f;
  float quality = 1.0f;
  std::uint64_t seed = 0;
  std::optional<Held> held;  // none: the tunnel flies through
  friend bool operator==(const FractalTunnel&, const FractalTunnel&) = default;
};

}  // namespace core::tunnel

template <>
inline constexpr auto json::shape<core::tunnel::TunnelReact> = [] {
  using core::tunnel::TunnelReact;
  return json::record("TunnelReact", json::field("kick", &TunnelReact::kick), json::field("bass", &TunnelReact::bass),
                      json::field("high", &TunnelReact::high));
}();

template <>
inline constexpr auto json::shape<core::tunnel::Held> = [] {
  using core::tunnel::Held;
  return json::record("Held", json::field("start", &Held::start), json::field("quiet", &Held::quiet));
}();

template <>
inline constexpr auto json::shape<core::tunnel::FractalTunnel> = [] {
  using core::tunnel::FractalTunnel;
  return json::record(
      "FractalTunnel", json::field("rings", &FractalTunnel::rings), json::field("around", &FractalTunnel::around),
      json::field("spacing", &FractalTunnel::spacing), json::field("radius", &FractalTunnel::radius),
      json::field("depth", &FractalTunnel::depth), json::field("lip", &FractalTunnel::lip),
      json::field("speed", &FractalTunnel::speed), json::field("center", &FractalTunnel::center),
      json::field("look", &FractalTunnel::look, json::as_index), json::field("presence", &FractalTunnel::presence),
      json::field("folds", &FractalTunnel::folds), json::field("spin", &FractalTunnel::spin),
      json::field("counter", &FractalTunnel::counter), json::field("line", &FractalTunnel::line),
      json::field("glow", &FractalTunnel::glow), json::field("accent", &FractalTunnel::accent),
      json::field("panel", &FractalTunnel::panel), json::field("fade", &FractalTunnel::fade),
      json::field("colors", &FractalTunnel::colors, json::as_index),
      json::field("palettes", &FractalTunnel::palettes), json::field("react", &FractalTunnel::react),
      json::field("fx", &FractalTunnel::fx), json::field("intro_bars", &FractalTunnel::intro_bars),
      json::field("quality", &FractalTunnel::quality), json::field("seed", &FractalTunnel::seed),
      json::field("held", &FractalTunnel::held));
}();
