#pragma once
// The flyers element: a set of facial elements flown through the frame in
// lanes and depths, with snaps, light and a density that swings over time;
// and the director's flyers verbs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/elements.hpp"
#include "json/record.hpp"

namespace core::flyers {

// Defaults of `Flyers` for an absent key; each call returns a new list.
std::vector<std::size_t> slots();                // palette slots [1, 2, 3, 4]
std::vector<std::array<float, 2>> depths();      // [5, 9], [11, 18], [22, 36]

// `Snaps{}` is the record that reading "{}" gives.
struct Snaps {
  float share = 0.18f;
  float split = 0.35f;
  float overshoot = 0.2f;
  friend bool operator==(const Snaps&, const Snaps&) = default;
};

// The flyers' own light (not the light element). `Light{}` is the record
// that reading "{}" gives.
struct Light {
  float base = 0.6f;
  float kick = 1.6f;
  float decay = 0.35f;
  float sparkle_share = 0.12f;
  float sparkle = 2.0f;
  friend bool operator==(const Light&, const Light&) = default;
};

// How many flyers are shown over time: a swing from `lo` to `hi` of the
// flyer count and back, once per `phrase`. `Density{}` is the record that
// reading "{}" gives.
struct Density {
  float lo = 0.25f;
  float hi = 1.0f;
  float phrase = 32.0f;  // below 1 counts as 1

  // The number of flyers that may be in flight out of `n` at clock value `t`
  // with the swing shifted by `offset` (in phrases): 1 to max(n, 1).
  std::uint32_t cap(std::uint32_t n, float t, float offset) const;

  friend bool operator==(const Density&, const Density&) = default;
};

struct Flyers {
  elements::Elements elements;  // required
  std::array<float, 3> lanes{1.0f, 1.0f, 0.7f};
  std::vector<std::array<float, 2>> depths = flyers::depths();  // a given list, even empty, replaces it
  float clear = 0.32f;
  float above = 0.38f;
  float aspect = 16.0f / 9.0f;
  float size = 1.8f;
  std::array<float, 3> motions{0.45f, 0.3f, 0.25f};
  float approach = 0.08f;
  float near = 0.0f;
  float drive = 0.0f;
  float swoop_near = 3.0f;
  Snaps snaps;
  Light light;
  Density density;
  std::vector<std::size_t> slots = flyers::slots();  // palette indexes; a given list, even empty, replaces it
  friend bool operator==(const Flyers&, const Flyers&) = default;
};

// The director's forced flyers setting: back to automatic, off, or on (or a
// burst) with a count from a whole bar on.
struct Override {
  enum class Verb : std::uint8_t { Auto, Off, On, Burst };
  Verb verb = Verb::Auto;
  std::uint32_t count = 0;  // On and Burst: 1..16
  float at = 0.0f;          // On and Burst: the whole bar they start at

  // `verb` as written (case matters), the count when the script gives a
  // number (none or NaN: 3; else clamped to 1..16, the fraction dropped; not
  // used by "auto" and "off"), and the caller's timeline position `now`.
  static std::expected<Override, std::string> parse(std::string_view verb, std::optional<float> count, float now);

  friend bool operator==(const Override&, const Override&) = default;
};

// The flyers record as a value tree with its keys in byte order: all 16
// keys, the snaps, light and density records with all of theirs.
json::Value write_flyers(const Flyers& flyers);

}  // namespace core::flyers

template <>
inline constexpr auto json::shape<core::flyers::Snaps> = [] {
  using core::flyers::Snaps;
  return json::record("Snaps", json::field("share", &Snaps::share), json::field("split", &Snaps::split),
                      json::field("overshoot", &Snaps::overshoot));
}();

template <>
inline constexpr auto json::shape<core::flyers::Light> = [] {
  using core::flyers::Light;
  return json::record("Light", json::field("base", &Light::base), json::field("kick", &Light::kick),
                      json::field("decay", &Light::decay), json::field("sparkle_share", &Light::sparkle_share),
                      json::field("sparkle", &Light::sparkle));
}();

template <>
inline constexpr auto json::shape<core::flyers::Density> = [] {
  using core::flyers::Density;
  return json::record("Density", json::field("lo", &Density::lo), json::field("hi", &Density::hi),
                      json::field("phrase", &Density::phrase));
}();

template <>
inline constexpr auto json::shape<core::flyers::Flyers> = [] {
  using core::flyers::Flyers;
  return json::record(
      "Flyers", json::field("elements", &Flyers::elements).required(), json::field("lanes", &Flyers::lanes),
      json::field("depths", &Flyers::depths), json::field("clear", &Flyers::clear),
      json::field("above", &Flyers::above), json::field("aspect", &Flyers::aspect), json::field("size", &Flyers::size),
      json::field("motions", &Flyers::motions), json::field("approach", &Flyers::approach),
      json::field("near", &Flyers::near), json::field("drive", &Flyers::drive),
      json::field("swoop_near", &Flyers::swoop_near), json::field("snaps", &Flyers::snaps),
      json::field("light", &Flyers::light), json::field("density", &Flyers::density),
      json::field("slots", &Flyers::slots, json::as_index));
}();
