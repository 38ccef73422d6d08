#pragma once
// The facial elements: 3-D model pieces taken from manifest files that float
// in world space around the face, with the pieces held anchored, the pieces
// taken as eyes, their beat-driven scale, chains and glass. Held by a face
// look and by the flyers element. Nothing is range-checked while reading.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/music_frame.hpp"
#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::elements {

// Defaults of `Elements`, taken only for an absent key; each call returns a
// new value.
std::string automatic();                     // "auto", the default of `active`
std::map<std::string, float> piece_scale();  // crystal_tree and lotus_bloom at 1.75
std::vector<std::string> anchored();         // the four shields
std::vector<std::string> eye_names();        // drone_orbs

// Which pieces are drawn as glass. `Glass{}` (no pieces, amount 0) is the
// record that reading "{}" gives: no piece is glass.
struct Glass {
  std::vector<std::string> pieces;  // matched exactly against a piece's name
  float amount = 0.0f;              // used up to 1; 0 or less: no glass

  // The fourth material parameter of piece `name`: 3 plus the amount (up to
  // 1) for a glass piece, 2 otherwise.
  float prm_w(std::string_view name) const;
  friend bool operator==(const Glass&, const Glass&) = default;
};

// `Chains{}` is the record that reading "{}" gives.
struct Chains {
  std::uint32_t links = 26;
  float radius = 1.6f;
  float drop = -0.25f;
  float tilt = 35.0f;
  float speed = 0.5f;
  float wrap_bars = 8.0f;
  float spiral = 1.2f;
  float size = 1.0f;
  friend bool operator==(const Chains&, const Chains&) = default;
};

// The beat-driven scale of each element. `BeatScale{}` is the record that
// reading "{}" gives.
struct BeatScale {
  float kick = 0.3f;           // pulse on every beat
  float shrink_share = 0.35f;  // share of the elements the pulse shrinks
  float pop = 0.45f;           // extra pulse on a bar's first beat
  float pop_share = 0.3f;      // its chance per element and bar
  std::array<float, 2> drift{0.7f, 1.35f};  // low, high of the slow drift; low above high allowed
  float phrase_bars = 8.0f;    // period of the drift
  float decay = 0.45f;         // beats

  // Element `index`'s scale in `music` (at least 0.05): a pulse on every
  // beat, a pop on a bar's first beat for some elements, a slow drift.
  float at(std::uint64_t seed, std::uint64_t index, const features::MusicFrame& music) const;
  friend bool operator==(const BeatScale&, const BeatScale&) = default;
};

struct Elements {
  std::vector<std::string> manifests;  // required
  std::vector<std::string> pieces;     // empty: every piece the manifests list
  std::string active = elements::automatic();
  std::array<std::uint32_t, 2> runs{4, 8};
  std::array<std::uint32_t, 2> cooldown{2, 8};
  std::uint32_t max_live = 3;
  float assemble_beats = 2.0f;
  float snap = 0.5f;
  float flight = 0.5f;
  float overshoot = 0.15f;
  float spin = 120.0f;
  float hover = 0.02f;
  float hover_rate = 0.125f;
  float morph = 0.5f;
  float emissive = 1.0f;
  float disco = 1.0f;
  float prism = 0.6f;
  float normal = 1.0f;
  std::array<float, 2> radius{1.8f, 2.8f};
  float depth = 1.5f;
  float clear = 1.25f;
  float size = 1.0f;
  std::map<std::string, float> scale = elements::piece_scale();  // by piece name
  BeatScale pulse;
  std::vector<std::string> anchored = elements::anchored();  // pieces that never float
  std::vector<std::string> eyes = elements::eye_names();     // pieces taken as eyes
  float look_lag = 0.35f;
  float saccade = 3.0f;
  float blink = 0.25f;
  float group_stare = 0.35f;
  std::uint64_t seed = 0;
  std::uint32_t max_tris = 200000;  // over all the pieces taken
  std::uint32_t max_tex = 1024;     // pixels, per piece
  std::map<std::string, json::Value> behaviours;  // kept as read, not interpreted here
  Chains chains;
  Glass glass;
  friend bool operator==(const Elements&, const Elements&) = default;
};

// Reads an `Elements` from a parsed value tree (a face look's "elements").
std::expected<std::unique_ptr<Elements>, json::Error> elements_from_value(const json::Value& value);

// Writes `elements` as an object in key order that `elements_from_value`
// reads back equal. `pieces` and `behaviours` are left out when empty, and
// `glass` when it is the default `Glass`.
json::Value write_elements(const Elements& elements);

}  // namespace core::elements

template <>
inline constexpr auto json::shape<core::elements::Glass> = [] {
  using core::elements::Glass;
  return json::record("Glass", json::field("pieces", &Glass::pieces), json::field("amount", &Glass::amount));
}();

template <>
inline constexpr auto json::shape<core::elements::Chains> = [] {
  using core::elements::Chains;
  return json::record("Chains", json::field("links", &Chains::links), json::field("radius", &Chains::radius),
                      json::field("drop", &Chains::drop), json::field("tilt", &Chains::tilt),
                      json::field("speed", &Chains::speed), json::field("wrap_bars", &Chains::wrap_bars),
                      json::field("spiral", &Chains::spiral), json::field("size", &Chains::size));
}();

template <>
inline constexpr auto json::shape<core::elements::BeatScale> = [] {
  using core::elements::BeatScale;
  return json::record("BeatScale", json::field("kick", &BeatScale::kick),
                      json::field("shrink_share", &BeatScale::shrink_share), json::field("pop", &BeatScale::pop),
                      json::field("pop_share", &BeatScale::pop_share), json::field("drift", &BeatScale::drift),
                      json::field("phrase_bars", &BeatScale::phrase_bars), json::field("decay", &BeatScale::decay));
}();

template <>
inline constexpr auto json::shape<core::elements::Elements> = [] {
  using core::elements::Elements;
  using core::elements::Glass;
  constexpr auto empty = [](const auto& items) { return items.empty(); };
  return json::record(
      "Elements", json::field("manifests", &Elements::manifests).required(),
      json::field("pieces", &Elements::pieces).omit_when(empty), json::field("active", &Elements::active),
      json::field("runs", &Elements::runs), json::field("cooldown", &Elements::cooldown),
      json::field("max_live", &Elements::max_live), json::field("assemble_beats", &Elements::assemble_beats),
      json::field("snap", &Elements::snap), json::field("flight", &Elements::flight),
      json::field("overshoot", &Elements::overshoot), json::field("spin", &Elements::spin),
      json::field("hover", &Elements::hover), json::field("hover_rate", &Elements::hover_rate),
      json::field("morph", &Elements::morph), json::field("emissive", &Elements::emissive),
      json::field("disco", &Elements::disco), json::field("prism", &Elements::prism),
      json::field("normal", &Elements::normal), json::field("radius", &Elements::radius),
      json::field("depth", &Elements::depth), json::field("clear", &Elements::clear),
      json::field("size", &Elements::size), json::field("scale", &Elements::scale),
      json::field("pulse", &Elements::pulse), json::field("anchored", &Elements::anchored),
      json::field("eyes", &Elements::eyes), json::field("look_lag", &Elements::look_lag),
      json::field("saccade", &Elements::saccade), json::field("blink", &Elements::blink),
      json::field("group_stare", &Elements::group_stare), json::field("seed", &Elements::seed),
      json::field("max_tris", &Elements::max_tris), json::field("max_tex", &Elements::max_tex),
      json::field("behaviours", &Elements::behaviours).omit_when(empty), json::field("chains", &Elements::chains),
      // Only the default glass is left out, so every written glass reads back equal.
      json::field("glass", &Elements::glass).omit_when([](const Glass& glass) { return glass == Glass{}; }));
}();
