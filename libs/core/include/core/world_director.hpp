#pragma once
// The world director: how the stage runs its 3-D worlds over the music
// (world changes, the face world, transitions, travel, backdrops, the world
// palette, the head zone and the world break). A scene element of its own,
// "world_director". Ranges are checked after reading by `validate`.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/face_worlds.hpp"
#include "json/record.hpp"

namespace core::world_director {

struct WorldDirector {
  bool enabled = true;
  std::uint64_t seed = 0;
  std::array<std::uint32_t, 2> change_bars{4, 8};  // [min, max] bars between world changes
  bool face = true;
  std::array<std::uint32_t, 2> face_every{32, 64};
  std::array<std::uint32_t, 2> face_hold{8, 16};
  float transition_bars = 1.5f;  // 0: a cut
  std::vector<std::string> worlds;
  std::uint32_t cooldown = 8;
  float variation = 0.35f;  // a share
  float transform = 0.25f;  // a share
  bool travel = true;
  float travel_bars = 2.0f;
  float travel_distance = 90.0f;  // metres
  float travel_rush = 1.0f;
  std::uint32_t travel_sparks = 12288;
  std::string travel_points;
  bool backdrop = false;
  std::vector<face_worlds::BackdropSet> sets;
  face_worlds::WorldPalette world_palette;
  face_worlds::HeadKeep head;
  face_worlds::WorldBreak world_break;  // key "break"

  // The first failing check, in this order: the three [min, max] bar pairs,
  // the transition, the variation and transform shares, the travel, the
  // world palette (its message unchanged), the set names, the spark count.
  // A NaN fails every range it meets.
  std::expected<void, std::string> validate() const;

  friend bool operator==(const WorldDirector&, const WorldDirector&) = default;
};

}  // namespace core::world_director

template <>
inline constexpr auto json::shape<core::world_director::WorldDirector> = [] {
  using core::world_director::WorldDirector;
  return json::record(
      "WorldDirector", json::field("enabled", &WorldDirector::enabled), json::field("seed", &WorldDirector::seed),
      json::field("change_bars", &WorldDirector::change_bars), json::field("face", &WorldDirector::face),
      json::field("face_every", &WorldDirector::face_every), json::field("face_hold", &WorldDirector::face_hold),
      json::field("transition_bars", &WorldDirector::transition_bars), json::field("worlds", &WorldDirector::worlds),
      json::field("cooldown", &WorldDirector::cooldown), json::field("variation", &WorldDirector::variation),
      json::field("transform", &WorldDirector::transform), json::field("travel", &WorldDirector::travel),
      json::field("travel_bars", &WorldDirector::travel_bars),
      json::field("travel_distance", &WorldDirector::travel_distance),
      json::field("travel_rush", &WorldDirector::travel_rush),
      json::field("travel_sparks", &WorldDirector::travel_sparks),
      json::field("travel_points", &WorldDirector::travel_points), json::field("backdrop", &WorldDirector::backdrop),
      json::field("sets", &WorldDirector::sets), json::field("world_palette", &WorldDirector::world_palette),
      json::field("head", &WorldDirector::head), json::field("break", &WorldDirector::world_break));
}();
