#pragma once
// The face gear of a subject: wearable pieces from a gear manifest that
// assemble onto the face, stay a while and leave again. A plain record;
// nothing is range-checked while reading, the renderer limits what it uses.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::gear {

// Defaults of `Gear`, taken only for an absent key; each call returns a new value.
std::string automatic();                 // "auto": the gear schedule picks the worn piece
std::vector<std::uint32_t> gear_bars();  // [4, 8, 16, 32]

// `Gear{}` is the record read from {"manifest": ""}; "manifest" is required.
struct Gear {
  std::string manifest;
  std::vector<std::string> pieces;
  std::string active = gear::automatic();               // "auto", or the one piece to wear
  std::vector<std::uint32_t> bars = gear::gear_bars();  // segment lengths in bars of four beats
  float none_share = 0.9f;                              // share of scheduled time with no piece worn
  float assemble_beats = 2.0f;
  float snap = 0.5f;
  float flight = 0.5f;
  float overshoot = 0.12f;
  float spin = 90.0f;
  float hover = 0.025f;
  float hover_rate = 0.125f;
  float emissive = 1.0f;
  float disco = 1.0f;
  float disco_tiles = 0.0f;
  std::uint64_t seed = 0;
  std::uint32_t max_tris = 200000;
  std::uint32_t max_tex = 1024;
  float lasers = 1.0f;
  float normal = -1.0f;                           // below 0: the face model's skin strength
  std::map<std::string, json::Value> behaviours;  // kept as read, not interpreted here
  friend bool operator==(const Gear &, const Gear &) = default;
};

// The settings the renderer's gear drawing starts from: a new record read
// from {"manifest": ""} at each call, so the table's defaults serve alone.
Gear default_gear();

// Reads a `Gear` from a parsed value tree (a face look's "gear").
std::expected<std::unique_ptr<Gear>, json::Error> gear_from_value(const json::Value &value);

// Writes `gear` as an object that `gear_from_value` reads back equal;
// "pieces" and "behaviours" are left out when empty.
json::Value write_gear(const Gear &gear);

}  // namespace core::gear

template <>
inline constexpr auto json::shape<core::gear::Gear> = [] {
  using core::gear::Gear;
  constexpr auto empty = [](const auto &items) { return items.empty(); };
  return json::record("Gear", json::field("manifest", &Gear::manifest).required(),
                      json::field("pieces", &Gear::pieces).omit_when(empty), json::field("active", &Gear::active),
                      json::field("bars", &Gear::bars), json::field("none_share", &Gear::none_share),
                      json::field("assemble_beats", &Gear::assemble_beats), json::field("snap", &Gear::snap),
                      json::field("flight", &Gear::flight), json::field("overshoot", &Gear::overshoot),
                      json::field("spin", &Gear::spin), json::field("hover", &Gear::hover),
                      json::field("hover_rate", &Gear::hover_rate), json::field("emissive", &Gear::emissive),
                      json::field("disco", &Gear::disco), json::field("disco_tiles", &Gear::disco_tiles),
                      json::field("seed", &Gear::seed), json::field("max_tris", &Gear::max_tris),
                      json::field("max_tex", &Gear::max_tex), json::field("lasers", &Gear::lasers),
                      json::field("normal", &Gear::normal),
                      json::field("behaviours", &Gear::behaviours).omit_when(empty));
}();
