#pragma once
// The character element, the keyword of what drives it, and the face a
// mesh-particle element can carry. Colours are palette indexes, checked
// against the palette by the scene's validation, which also ties "mocap" to
// the mocap drive; nothing of that is checked while reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/react.hpp"
#include "core/transform.hpp"
#include "json/record.hpp"

namespace core::visuals {

// What moves a character; not the bone driver's `bones::Drive`.
enum class Drive : std::uint8_t { Vocal, Tracking, Mocap, Idle };

// `src` and `count` are required; the initialisers only make a blank record.
struct Character {
  std::string src;
  Drive drive = Drive::Vocal;
  std::optional<std::string> mocap;  // the motion file
  std::uint32_t count = 0;
  scene::Transform transform;
  float size = 0.02f;
  std::size_t color = 1;
  std::size_t color2 = 2;
  float brightness = 1.0f;
  std::vector<scene::React> react;
  friend bool operator==(const Character&, const Character&) = default;
};

// `Face{}` is the record that reading "{}" gives.
struct Face {
  float jaw = 1.0f;
  float lips = 1.0f;
  float brows = 1.0f;
  bool blink = true;
  float sway = 0.08f;
  friend bool operator==(const Face&, const Face&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::Drive> =
    json::enumeration<core::visuals::Drive>("vocal", "tracking", "mocap", "idle");

template <>
inline constexpr auto json::shape<core::visuals::Character> = [] {
  using core::visuals::Character;
  return json::record("Character", json::field("src", &Character::src).required(),
                      json::field("drive", &Character::drive), json::field("mocap", &Character::mocap),
                      json::field("count", &Character::count).required(),
                      json::field("transform", &Character::transform), json::field("size", &Character::size),
                      json::field("color", &Character::color, json::as_index),
                      json::field("color2", &Character::color2, json::as_index),
                      json::field("brightness", &Character::brightness), json::field("react", &Character::react));
}();

template <>
inline constexpr auto json::shape<core::visuals::Face> = [] {
  using core::visuals::Face;
  return json::record("Face", json::field("jaw", &Face::jaw), json::field("lips", &Face::lips),
                      json::field("brows", &Face::brows), json::field("blink", &Face::blink),
                      json::field("sway", &Face::sway));
}();
