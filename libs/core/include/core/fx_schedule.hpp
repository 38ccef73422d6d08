#pragma once
// The effect schedule of a world (the prism field and the fractal tunnel hold
// one under "fx"): when the world's named effects run, slot by slot. The
// scheduler clamps and rounds these values; reading keeps them as written.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace core::worlds {

struct FxSchedule {
  bool enabled = true;
  float first = 4.0f;        // bars until the first slot
  float long_chance = 0.4f;  // key "long": chance that a slot lasts 8 bars instead of 4
  float rest = 0.25f;        // chance that a slot runs no effect
  float pair = 0.35f;        // chance that a slot runs two effects
  std::array<float, 2> cooldown{8.0f, 16.0f};  // bars before an effect may run again
  float ease_beats = 1.5f;
  std::vector<std::string> off;  // effect names never picked
  std::uint64_t seed = 0;
  friend bool operator==(const FxSchedule&, const FxSchedule&) = default;
};

}  // namespace core::worlds

template <>
inline constexpr auto json::shape<core::worlds::FxSchedule> = [] {
  using core::worlds::FxSchedule;
  return json::record("FxSchedule", json::field("enabled", &FxSchedule::enabled),
                      json::field("first", &FxSchedule::first), json::field("long", &FxSchedule::long_chance),
                      json::field("rest", &FxSchedule::rest), json::field("pair", &FxSchedule::pair),
                      json::field("cooldown", &FxSchedule::cooldown),
                      json::field("ease_beats", &FxSchedule::ease_beats), json::field("off", &FxSchedule::off),
                      json::field("seed", &FxSchedule::seed));
}();
