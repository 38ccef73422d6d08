#include <cmath>
#include <numbers>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/world_override.hpp"
#include "director_walk.hpp"

namespace core::world_director {
namespace {

// A flight at progress `x` that began at bar `first`.
TravelState flying(float x, float first, float distance, bool from_face) {
  const float wave = std::sin(std::numbers::pi_v<float> * x);
  return {wave * wave, std::fmax(x, 0.000001f), 4.0f * first, distance, from_face};
}

TravelState resting(float distance) { return {.distance = distance}; }

}  // namespace

float travel_share(float x) {
  const float c = unit_clamp(x);
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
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
    if (was_face == (state.segment.kind == SegmentKind::Face)) continue;
    if (boundary + half > bars) {
      const float x = (bars - first) / (2.0f * half);
      return flying(x, first, (travel_share(x) + flights) * director.travel_distance, was_face);
    }
    flights += 1.0f;
  }
}

TravelState travel(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
                   float beat) {
  const float bars = bars_of(beat);
  const Override* link = &chain;
  while (link->command() != nullptr && link->command()->at > bars) link = link->command()->previous.get();

  if (std::holds_alternative<Auto>(link->link)) return travel_at(director, seed, roster, beat);
  if (const auto* settled = std::get_if<Settled>(&link->link)) return resting(settled->distance);
  const Command& command = *link->command();
  const float when = 4.0f * command.at;
  const float base = travel(director, seed, roster, *command.previous, when).distance;

  if (std::holds_alternative<Release>(link->link)) {
    TravelState scheduled = travel_at(director, seed, roster, beat);
    scheduled.distance = base - travel_at(director, seed, roster, when).distance + scheduled.distance;
    return scheduled;
  }
  const std::optional<Jump> jump = jump_of(director, seed, roster, *link);
  if (!jump || !jump->travel) return resting(base);
  const float first = jump->travel_bar;
  const float length = flight_bars(director.travel_bars);
  if (bars < first) return resting(base);
  if (bars < first + length) {
    const float x = (bars - first) / length;
    return flying(x, first, base + travel_share(x) * director.travel_distance,
                  jump->from.kind == SegmentKind::Face);
  }
  return resting(base + director.travel_distance);
}

}  // namespace core::world_director
