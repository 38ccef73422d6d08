#pragma once
// The model element: a 3-D model placed in the stage with the clip or motion
// that drives it, its looks (face, skin, body), its audio reactions, its
// visibility window, its dance moves and its palette colour.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/bones.hpp"
#include "core/face_look.hpp"
#include "core/looks.hpp"
#include "core/moves.hpp"
#include "core/react.hpp"
#include "core/transform.hpp"
#include "core/window.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::scene {

// A second motion the model blends from. `src` and `beats` are required;
// the initialisers only make a blank record.
struct MotionFrom {
  std::string src;
  std::uint32_t beats = 0;
  float over = 2.0f;
  friend bool operator==(const MotionFrom&, const MotionFrom&) = default;
};

// `src` is required; every other key has a default.
struct Model {
  std::string src;  // the model's source file
  std::optional<std::string> role;
  Transform transform;
  std::optional<std::string> clip;
  float clip_speed = 1.0f;
  std::optional<std::uint32_t> clip_beats;
  std::optional<std::string> motion;
  std::optional<std::string> motion_skel;
  std::optional<MotionFrom> motion_from;
  std::optional<Moves> moves;
  std::optional<std::size_t> color;  // the element's only palette reference
  float glow = 0.0f;
  std::map<std::string, json::Value> behaviours;  // by key; a repeated key keeps its later value
  float spin = 0.0f;  // turn rate about the vertical axis
  std::vector<React> react;
  std::optional<visuals::Window> window;
  std::optional<FaceLook> face;
  std::optional<SkinLook> skin;
  std::optional<bones::Anim> anim;
  std::optional<BodyLook> body;
  friend bool operator==(const Model&, const Model&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::MotionFrom> = [] {
  using core::scene::MotionFrom;
  return json::record("MotionFrom", json::field("src", &MotionFrom::src).required(),
                      json::field("beats", &MotionFrom::beats).required(), json::field("over", &MotionFrom::over));
}();

template <>
inline constexpr auto json::shape<core::scene::Model> = [] {
  using core::scene::Model;
  return json::record(
      "Model", json::field("src", &Model::src).required(), json::field("role", &Model::role),
      json::field("transform", &Model::transform), json::field("clip", &Model::clip),
      json::field("clip_speed", &Model::clip_speed), json::field("clip_beats", &Model::clip_beats),
      json::field("motion", &Model::motion), json::field("motion_skel", &Model::motion_skel),
      json::field("motion_from", &Model::motion_from), json::field("moves", &Model::moves),
      json::field("color", &Model::color, json::as_index), json::field("glow", &Model::glow),
      json::field("behaviours", &Model::behaviours), json::field("spin", &Model::spin),
      json::field("react", &Model::react), json::field("window", &Model::window), json::field("face", &Model::face),
      json::field("skin", &Model::skin), json::field("anim", &Model::anim), json::field("body", &Model::body));
}();
