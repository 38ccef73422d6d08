/*
 * Works out the distance travelled by a beat, with one flight centred on each change between the
 * face and a world. travel_at replays the automatic schedule and adds travel_distance for each
 * finished flight, while travel reads the override chain.
 */
#include <cmath>
#include <numbers>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/world_override.hpp"
#include "director_walk.hpp"
#include "override_walk.hpp"

namespace core::world_director {

float travel_share(float x) {
  const float c = unit_clamp(x);
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  // The slope is 0 at both ends, so flights start and stop smoothly; 0.25 maps to about 0.09 and
  // 0.5 to itself.
  return c - std::sin(kTurn * c) / kTurn;
}

TravelState travel_at(const WorldDirector& director, std::uint64_t seed, const Roster& roster, float beat) {
  if (!director.travel || director.backdrop || !director.face || roster.count() == 0) return {};
  float bars = bars_of(beat);
  if (bar(bars) >= kTopBar) bars = 0.0f;
  const float half = flight_bars(director.travel_bars) / 2.0f;
  DirectorSchedule state = DirectorSchedule::start(director, seed, roster);
  float flights = 0.0f;
  for (;;) {
    const bool was_face = state.segment.kind == SegmentKind::Face;
    state.advance(director, seed, roster);
    const float boundary = static_cast<float>(state.segment.start);
    const float first = boundary - half;
    // Every later boundary lies further on, so no flight has begun yet.
    if (first > bars) return resting(flights * director.travel_distance);
    // A change from one world to another has no flight.
    if (was_face == (state.segment.kind == SegmentKind::Face)) continue;
    if (boundary + half > bars) {
      // With half 2 and a boundary at bar 32 the flight runs from bar 30 to 34, so bar 31 gives x
      // = 0.25.
      const float x = (bars - first) / (2.0f * half);
      return flying(x, first, (travel_share(x) + flights) * director.travel_distance, was_face);
    }
    flights += 1.0f;
  }
}

TravelState travel(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
                   float beat) {
  return ChainWalk(director, seed, roster, chain).flight(beat);
}

}  // namespace core::world_director
