#pragma once
// Gift powers as data: one power of the user's list with its JSON form, the
// cleaning every list goes through before anything uses it, the six default
// powers, and the state of the running power that the pages are told.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "stage_overlay/power.hpp"

namespace powers::model {

enum class Kind : std::uint8_t { Card, Clip };

inline constexpr std::size_t kMaxPowers = 48;
inline constexpr std::uint64_t kMinMs = 800;
inline constexpr std::uint64_t kMaxMs = 6000;
inline constexpr std::uint64_t kDefaultMs = 2500;

// Every member has an initialiser, so readers that only need the id and the
// name may build a power from those two.
struct Power {
  std::string id;
  std::string name;
  Kind kind = Kind::Card;
  std::optional<std::string> design{};  // card design drawn for a card power
  std::optional<std::string> clip{};    // clip id: "<clip>.mp4" in the clips folder
  std::optional<std::string> sound{};   // handed to the pages when the power fires
  std::optional<std::uint64_t> ms{};    // card or pulse length; firing uses 2500 without
  std::array<float, 2> at{0.5f, 0.4f};  // card centre, fractions of the picture
  float size = 0.6f;
  stage_overlay::power::Entry entry = stage_overlay::power::Entry::Smash;
  std::optional<std::string> from{};  // the battle-deck item it was made from
  bool behind = false;                // the person is cut out over the clip
  std::optional<std::string> fx{};    // room-effects pack played with the clip

  // Every field equal, floats as numbers: whether "power://list" is due.
  friend bool operator==(const Power&, const Power&) = default;
};

// The running power as the pages see it.
struct PowerState {
  std::string id;
  std::optional<std::string> sound{};
  std::uint64_t ends_ms = 0;  // time left; 0 for a clip and when stopped
  bool playing = false;
  friend bool operator==(const PowerState&, const PowerState&) = default;
};

// Every stored or handed-in list is cleaned: unreadable or invalid entries
// dropped, texts and numbers brought into range, the first of an id kept, at
// most 48 powers, in input order. Never fails.
std::vector<Power> clean(std::span<const json::Value> values);

// One card power for each built-in card design, in the designs' order.
std::vector<Power> defaults();

// Compact JSON of one power, of a list, of a running power's state.
json::Value to_value(const Power& power);
json::Array to_array(std::span<const Power> powers);
std::string write(std::span<const Power> powers);
std::string write(const PowerState& state);

}  // namespace powers::model

template <>
inline constexpr auto json::shape<powers::model::Kind> = json::enumeration<powers::model::Kind>("card", "clip");

// Keys are written in this order; optional texts and "ms" only when present,
// "behind" only when true. Read from objects only; other keys are ignored.
template <>
inline constexpr auto json::shape<powers::model::Power> =
    json::record("Power", json::field("id", &powers::model::Power::id).required(),
                 json::field("name", &powers::model::Power::name).required(),
                 json::field("kind", &powers::model::Power::kind).required(),
                 json::field("design", &powers::model::Power::design), json::field("clip", &powers::model::Power::clip),
                 json::field("sound", &powers::model::Power::sound), json::field("ms", &powers::model::Power::ms),
                 json::field("at", &powers::model::Power::at).required(),
                 json::field("size", &powers::model::Power::size).required(),
                 json::field("entry", &powers::model::Power::entry).required(),
                 json::field("from", &powers::model::Power::from),
                 json::field("behind", &powers::model::Power::behind).omit_when([](bool b) { return !b; }),
                 json::field("fx", &powers::model::Power::fx))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<powers::model::PowerState> =
    json::record("PowerState", json::field("id", &powers::model::PowerState::id),
                 json::field("playing", &powers::model::PowerState::playing),
                 json::field("ends_ms", &powers::model::PowerState::ends_ms),
                 json::field("sound", &powers::model::PowerState::sound).null_when_none());
