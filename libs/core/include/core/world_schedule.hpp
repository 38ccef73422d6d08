#pragma once
// The world director's automatic schedule: from bar 0 on, segments of whole
// phrases that show one roster world with one of its looks, or the face
// alone, and the weight with which the shown world fades in and out. Every
// answer is replayed from bar 0 (no cache, no allocation), so any beat can be
// asked in any order and the same inputs give the same pick.
//
// Bars count in 32 bits: a beat whose bar reaches kTopBar (an infinite beat
// included) is answered at once, as beat 0 is.
#include <array>
#include <cstdint>

#include "core/world_director.hpp"
#include "core/world_roster.hpp"

namespace core::world_director {

enum class SegmentKind : std::uint64_t { World = 0, Face = 1 };

// How a segment begins: another world, the same world with a new look
// (faded, or at once), or the face.
enum class EntryStyle : std::uint8_t { Cut = 0, Variation = 1, Transform = 2, Face = 3 };

// What is shown. A face has index 0 and look 0.
struct WorldPick {
  SegmentKind kind = SegmentKind::World;
  std::uint64_t index = 0;  // roster index
  std::uint64_t look = 0;
  float weight = 0.0f;  // 0..1, the fade envelope
  float start = 0.0f;   // bar at which the pick began
  friend bool operator==(const WorldPick&, const WorldPick&) = default;
};

// Whether two picks show the same thing: both the face, or the same world
// with the same look.
bool same_shown(const WorldPick& a, const WorldPick& b);

struct Segment {
  SegmentKind kind = SegmentKind::World;
  std::uint64_t index = 0;
  std::uint64_t look = 0;
  std::uint32_t start = 0;   // bar
  std::uint32_t length = 0;  // bars
  EntryStyle entry = EntryStyle::Cut;

  // The bar after the segment, without wrapping past the top of the range.
  std::uint32_t end() const;
};

// The schedule's state while one call replays it.
struct DirectorSchedule {
  static constexpr std::uint32_t kNever = 0xFFFFFFFF;
  static constexpr std::uint64_t kNoLook = ~std::uint64_t{0};

  Segment segment;
  bool has_last = false;
  std::uint64_t last_world = 0;                       // roster index of the last world shown
  std::array<std::uint32_t, kMaxRoster> ended_at{};   // bar each world last ended, kNever
  std::array<std::uint64_t, kMaxRoster> last_look{};  // look each world last used, kNoLook
  std::uint32_t next_face = 0;                        // earliest bar of the next face

  // The first segment: a drawn world and look, or with an empty roster a
  // face for the whole show.
  static DirectorSchedule start(const WorldDirector& director, std::uint64_t seed, const Roster& roster);
  // Moves to the segment that begins where the current one ends. Does
  // nothing with an empty roster.
  void advance(const WorldDirector& director, std::uint64_t seed, const Roster& roster);
  // Replays up to the segment that holds `bar` (bar 0 for a bar at the top
  // of the range).
  static DirectorSchedule at_bar(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                                 std::uint32_t bar);
};

// The automatic schedule's pick at `beat`, its weight the fade in from the
// segment's start and out to the next segment (none into or out of a
// Transform entry).
WorldPick auto_at(const WorldDirector& director, std::uint64_t seed, const Roster& roster, float beat);

}  // namespace core::world_director
