#pragma once
// The runway's pieces and named materials: each piece becomes a model
// element of the scene, and each material may carry a lit strip. Palette
// references are checked by the scene's validation, not while reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/runway_transformer.hpp"
#include "core/transform.hpp"
#include "json/record.hpp"

namespace core::runway {

// How a strip's light moves along it.
enum class StripPattern : std::uint8_t { Solid, Chase, Trace, Pulse, Switch };

// A lit strip of a material. `Strip{}` is the record that reading "{}" gives.
struct Strip {
  StripPattern pattern = StripPattern::Solid;
  float speed = 0.5f;
  float length = 0.3f;
  float segments = 4.0f;
  float beat = 0.5f;
  friend bool operator==(const Strip&, const Strip&) = default;
};

// A named material of the runway. `Mat{}` is the record that reading "{}" gives.
struct Mat {
  std::array<float, 3> base{0.05f, 0.05f, 0.05f};
  float roughness = 0.5f;
  float metallic = 0.0f;
  float grooves = 0.0f;
  float normal = 1.0f;
  std::array<float, 3> emissive{0.0f, 0.0f, 0.0f};
  std::optional<std::size_t> emissive_palette;  // a palette index (world slots included); null: none
  float intensity = 0.0f;
  Strip strip;  // null is refused
  float wear = 0.0f;
  float rim = 0.0f;
  friend bool operator==(const Mat&, const Mat&) = default;
};

// One piece of the kit: a model with its placement and switches.
// `Piece{}` is the record that reading "{}" gives.
struct Piece {
  std::string src;  // model source of the piece's model element
  std::string mat;
  scene::Transform transform;
  std::optional<scene::Transform> alt;  // a second placement; null: none
  bool mirror = false;
  std::optional<Cable> cable;  // null: none
  bool follow = false;
  bool snap = false;
  bool deconstruct = false;  // true: the model element takes "src" followed by "#pieces"
  bool debris = false;
  friend bool operator==(const Piece&, const Piece&) = default;
};

}  // namespace core::runway

template <>
inline constexpr auto json::shape<core::runway::StripPattern> =
    json::enumeration<core::runway::StripPattern>("solid", "chase", "trace", "pulse", "switch");

template <>
inline constexpr auto json::shape<core::runway::Strip> = [] {
  using core::runway::Strip;
  return json::record("Strip", json::field("pattern", &Strip::pattern), json::field("speed", &Strip::speed),
                      json::field("length", &Strip::length), json::field("segments", &Strip::segments),
                      json::field("beat", &Strip::beat));
}();

template <>
inline constexpr auto json::shape<core::runway::Mat> = [] {
  using core::runway::Mat;
  return json::record("Mat", json::field("base", &Mat::base), json::field("roughness", &Mat::roughness),
                      json::field("metallic", &Mat::metallic), json::field("grooves", &Mat::grooves),
                      json::field("normal", &Mat::normal), json::field("emissive", &Mat::emissive),
                      json::field("emissive_palette", &Mat::emissive_palette, json::as_index).null_when_none(),
                      json::field("intensity", &Mat::intensity), json::field("strip", &Mat::strip),
                      json::field("wear", &Mat::wear), json::field("rim", &Mat::rim));
}();

template <>
inline constexpr auto json::shape<core::runway::Piece> = [] {
  using core::runway::Piece;
  return json::record("Piece", json::field("src", &Piece::src), json::field("mat", &Piece::mat),
                      json::field("transform", &Piece::transform), json::field("alt", &Piece::alt).null_when_none(),
                      json::field("mirror", &Piece::mirror), json::field("cable", &Piece::cable).null_when_none(),
                      json::field("follow", &Piece::follow), json::field("snap", &Piece::snap),
                      json::field("deconstruct", &Piece::deconstruct), json::field("debris", &Piece::debris));
}();
