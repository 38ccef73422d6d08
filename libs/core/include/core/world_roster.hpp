#pragma once
// The worlds the world director chooses between: the scene's world elements
// and the director's backdrop sets, built once when a scene is set and kept
// with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scene.hpp"
#include "core/world_director.hpp"

namespace core::world_director {

// The schedule remembers at most this many worlds.
inline constexpr std::size_t kMaxRoster = 16;

// Backdrop sets are found by `slot` from here on (plus their position).
inline constexpr std::uint64_t kBackdropSlot = 0x100000;

struct RosterEntry {
  std::string name;        // the element's type tag, or the set's name
  std::uint64_t slot = 0;  // the world's ordinal among all world elements, or kBackdropSlot + set position
  std::uint64_t looks = 1;  // at least 1
  friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

struct Roster {
  std::vector<RosterEntry> entries;  // at most kMaxRoster, in the order below

  // The world elements in element order, then the backdrop sets in order;
  // with a `worlds` list only those it names. Ordinals count every world
  // element, also those the list leaves out. Entries past kMaxRoster are
  // dropped.
  static Roster of(const scene::Scene& scene, const WorldDirector& director);

  // The entries the schedule uses (a hand-built roster may hold more).
  std::size_t count() const { return entries.size() < kMaxRoster ? entries.size() : kMaxRoster; }
  // The looks of entry `index`, at least 1.
  std::uint64_t looks(std::uint64_t index) const;
};

}  // namespace core::world_director
