#pragma once
// One tile of the stage world list offered to the scene editor. Nothing on
// this platform produces one: the list is always empty.
#include <array>
#include <string>

#include "json/record.hpp"

namespace scene_src {

struct WorldTile {
  std::string name;
  std::array<std::string, 2> colors;
};

}  // namespace scene_src

// {"name": text, "colors": [text, text]}, keys in that order.
template <>
inline constexpr auto json::shape<scene_src::WorldTile> = json::record(
    "WorldTile", json::field("name", &scene_src::WorldTile::name).required(),
    json::field("colors", &scene_src::WorldTile::colors).required());
