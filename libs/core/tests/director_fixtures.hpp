#pragma once
// Rosters and schedule walks the world director's tests share.
#include <cstdint>
#include <string>
#include <vector>

#include "core/world_schedule.hpp"

namespace core_test {

using core::world_director::DirectorSchedule;
using core::world_director::Roster;
using core::world_director::Segment;
using core::world_director::WorldDirector;

// A hand-built roster: world i is named "w<i>" and has looks[i] looks.
inline Roster roster_of(const std::vector<std::uint64_t>& looks) {
  Roster roster;
  for (std::size_t i = 0; i < looks.size(); ++i) roster.entries.push_back({"w" + std::to_string(i), i, looks[i]});
  return roster;
}

// Every segment that starts before `until` bars.
inline std::vector<Segment> segments(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                                     std::uint32_t until) {
  std::vector<Segment> out;
  DirectorSchedule state = DirectorSchedule::start(director, seed, roster);
  while (state.segment.start < until) {
    out.push_back(state.segment);
    if (roster.entries.empty()) break;
    state.advance(director, seed, roster);
  }
  return out;
}

}  // namespace core_test
