/*
 * Collects the worlds a director may choose from: the scene's world elements in scene order, then
 * the director's own sets, up to kMaxRoster in all. An empty `worlds` list admits every name.
 */
#include "core/world_roster.hpp"

#include <algorithm>
#include <string_view>

#include "core/world_kinds.hpp"

namespace core::world_director {
namespace {

bool listed(const WorldDirector& director, std::string_view name) {
  return director.worlds.empty() || std::ranges::find(director.worlds, name) != director.worlds.end();
}

}  // namespace

Roster Roster::of(const scene::Scene& scene, const WorldDirector& director) {
  Roster roster;
  std::uint64_t ordinal = 0;
  for (const scene::Element& element : scene.elements) {
    const auto world = worlds::world_of(element);
    if (!world) continue;
    const std::string_view name = scene::element_type(element);
    if (roster.entries.size() < kMaxRoster && listed(director, name))
      roster.entries.push_back({std::string(name), ordinal, std::max<std::uint64_t>(1, worlds::look_count(*world))});
    // Worlds that were not listed count too, so an ordinal does not shift with the director's
    // list.
    ++ordinal;
  }
  // The slot number keeps the set's index in `sets`, even when earlier sets were skipped.
  for (std::size_t i = 0; i < director.sets.size() && roster.entries.size() < kMaxRoster; ++i)
    if (listed(director, director.sets[i].name))
      roster.entries.push_back({director.sets[i].name, kBackdropSlot + i, 1});
  return roster;
}

std::uint64_t Roster::looks(std::uint64_t index) const {
  // Never 0, so callers can divide by it.
  return index < count() ? std::max<std::uint64_t>(1, entries[index].looks) : 1;
}

}  // namespace core::world_director
