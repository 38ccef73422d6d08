#pragma once
// The world override chain worked out without recursion. A command file can
// stack a link per line, so the chain is first listed top to bottom and then
// worked out from the bottom up, each link once: any chain settles in time
// linear in its length and with no stack depth of its own. A settled chain
// (at most a command over a command over its base) is listed in place,
// without allocating.
#include <array>
#include <cmath>
#include <numbers>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/world_override.hpp"

namespace core::world_director {

// A flight at progress `x` that began at bar `first`.
inline TravelState flying(float x, float first, float distance, bool from_face) {
  const float wave = std::sin(std::numbers::pi_v<float> * x);
  return {wave * wave, std::fmax(x, 0.000001f), 4.0f * first, distance, from_face};
}

inline TravelState resting(float distance) { return {.distance = distance}; }

// The schedule's answers the links ask for, each kept for the last bar or
// beat asked: every link of one command file shares its bar.
class ScheduleMemo {
 public:
  ScheduleMemo(const WorldDirector& director, std::uint64_t seed, const Roster& roster);

  WorldPick pick(float beat);             // the schedule's own pick
  TravelState flights(float beat);        // the schedule's own flights
  Segment after(std::uint32_t bar);       // the segment after the one holding `bar`

  const WorldDirector& director;
  const std::uint64_t seed;
  const Roster& roster;

 private:
  std::optional<std::pair<float, WorldPick>> pick_;
  std::optional<std::pair<float, TravelState>> flights_;
  std::optional<std::pair<std::uint32_t, Segment>> after_;
};

// The roster index of the world named `name`; nothing when no entry has it.
std::optional<std::uint64_t> roster_index(const Roster& roster, std::string_view name);

// Whether the link shows what the link below shows at the same beat: a
// world name the roster does not hold.
bool passes_through(const Roster& roster, const Override& link);

// Whether the link jumps: Next, ToFace and a ToWorld that does not pass
// through.
bool jumps(const Roster& roster, const Override& link);

// The jump of a jumping link that leaves `from`.
Jump jump_over(ScheduleMemo& memo, const Override& link, const WorldPick& from);

class ChainWalk {
 public:
  ChainWalk(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain);
  ChainWalk(const ChainWalk&) = delete;
  ChainWalk& operator=(const ChainWalk&) = delete;

  // The pick at `beat` under the chain.
  WorldPick pick(float beat);
  // The flight at `beat` under the chain; links after `beat` are skipped.
  TravelState flight(float beat);
  // The links worked out so far: each walk works a link out at most twice.
  std::uint64_t steps() const { return steps_; }

 private:
  struct Entry {
    const Override* link = nullptr;
    float travel_beat = 0.0f;  // the beat `flight` asks the link at
    bool visited = false;      // whether `flight` asks it at all
  };
  static constexpr std::size_t kInline = 8;

  // The topmost link climbed so far that does not pass through, with the
  // pick it reads below it (unused for the chain's base).
  struct Reader {
    std::size_t index = 0;
    WorldPick below;
  };

  // Climbs from the bottom, calling `at_link`(index, pick below or none) on
  // every command link, the pick below given to the links that read one;
  // returns the topmost reader.
  template <typename AtLink>
  Reader climb(AtLink&& at_link);
  // The reader's pick at `beat`.
  WorldPick value(const Reader& reader, float beat);

  ScheduleMemo memo_;
  std::array<Entry, kInline> inline_{};
  std::vector<Entry> spilled_;
  std::span<Entry> links_;
  std::uint64_t steps_ = 0;
};

}  // namespace core::world_director
