/*
 * Limits a part to kIslandCap islands by merging the surplus into the last one, so no triangle is
 * lost. With two islands over the cap, the last three become one, and a warning is logged.
 */
#include "render/detail/gear/island_cap.hpp"

#include <fmt/core.h>


namespace render::gear {

Islands cap_islands(std::string_view label, Islands islands, const OnceLog& once_log) {
  if (islands.size() <= kIslandCap) return islands;
  once_log.warn(fmt::format("{}: {} islands, capped at {}", label, islands.size(), kIslandCap));
  std::vector<std::uint32_t> rest;
  for (std::size_t i = kIslandCap - 1; i < islands.size(); ++i)
    rest.insert(rest.end(), islands[i].begin(), islands[i].end());
  islands.resize(kIslandCap - 1);
  islands.push_back(std::move(rest));
  return islands;
}

}  // namespace render::gear
