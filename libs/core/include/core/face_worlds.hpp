#pragma once
// The face-world records that only the world director holds: the world
// palette, the periodic world break, the named backdrop sets and the zone
// kept clear around the head, and the world colour slots. Ranges are checked
// after reading, by `WorldPalette::validate` through the director's check.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace core::face_worlds {

// Palette indexes 64 to 67 name the four colours of the world palette while
// the show runs, whatever the scene's own palette holds.
constexpr bool is_world_slot(std::size_t index) { return (index & ~std::size_t{3}) == 64; }

// Where the world palette's colours come from.
enum class PaletteSource : std::uint8_t { Sets, Program, Dmx };

struct WorldPalette {
  PaletteSource source = PaletteSource::Sets;
  std::array<std::uint32_t, 2> bars{8, 16};  // [min, max] bars a palette holds
  float fade_beats = 2.0f;
  std::vector<std::vector<std::string>> sets;  // colour sets, "#rrggbb" texts

  // The first failing check: `bars` needs 4 <= min <= max, each set 1 to 4
  // colours, each colour a "#rrggbb" text (the colour reader's message).
  std::expected<void, std::string> validate() const;

  friend bool operator==(const WorldPalette&, const WorldPalette&) = default;
};

// A periodic break in the worlds: an eased ramp into and out of a held shot.
struct WorldBreak {
  bool enabled = false;
  std::array<std::uint32_t, 2> every{16, 32};  // [min, max] bars between breaks
  std::array<std::uint32_t, 2> hold{4, 8};     // [min, max] bars a break lasts
  float ease_beats = 2.0f;
  float aperture = 0.0f;
  float focus = 6.0f;
  friend bool operator==(const WorldBreak&, const WorldBreak&) = default;
};

// A named set of backdrop members; both keys are required.
struct BackdropSet {
  std::string name;
  std::vector<std::string> members;
  friend bool operator==(const BackdropSet&, const BackdropSet&) = default;
};

// The zone around the head that the worlds keep clear.
struct HeadKeep {
  std::array<float, 3> centre{0.0f, 0.6f, 0.08f};
  float radius = 0.24f;
  float margin = 0.1f;
  friend bool operator==(const HeadKeep&, const HeadKeep&) = default;
};

}  // namespace core::face_worlds

template <>
inline constexpr auto json::shape<core::face_worlds::PaletteSource> =
    json::enumeration<core::face_worlds::PaletteSource>("sets", "program", "dmx");

template <>
inline constexpr auto json::shape<core::face_worlds::WorldPalette> = [] {
  using core::face_worlds::WorldPalette;
  return json::record("WorldPalette", json::field("source", &WorldPalette::source),
                      json::field("bars", &WorldPalette::bars), json::field("fade_beats", &WorldPalette::fade_beats),
                      json::field("sets", &WorldPalette::sets));
}();

template <>
inline constexpr auto json::shape<core::face_worlds::WorldBreak> = [] {
  using core::face_worlds::WorldBreak;
  return json::record("WorldBreak", json::field("enabled", &WorldBreak::enabled),
                      json::field("every", &WorldBreak::every), json::field("hold", &WorldBreak::hold),
                      json::field("ease_beats", &WorldBreak::ease_beats),
                      json::field("aperture", &WorldBreak::aperture), json::field("focus", &WorldBreak::focus));
}();

template <>
inline constexpr auto json::shape<core::face_worlds::BackdropSet> = [] {
  using core::face_worlds::BackdropSet;
  return json::record("BackdropSet", json::field("name", &BackdropSet::name).required(),
                      json::field("members", &BackdropSet::members).required());
}();

// The head zone spells its key "centre"; the worlds spell theirs "center".
template <>
inline constexpr auto json::shape<core::face_worlds::HeadKeep> = [] {
  using core::face_worlds::HeadKeep;
  return json::record("HeadKeep", json::field("centre", &HeadKeep::centre), json::field("radius", &HeadKeep::radius),
                      json::field("margin", &HeadKeep::margin));
}();
