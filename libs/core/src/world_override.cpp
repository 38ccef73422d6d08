#include "core/world_override.hpp"

#include <cmath>
#include <type_traits>
#include <utility>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "director_walk.hpp"

namespace core::world_director {
namespace {

constexpr std::uint64_t kLookSalt = 0x77;

float fade_of(const WorldDirector& director) { return std::fmax(director.transition_bars, 0.001f); }

template <typename Link>
Override on_top(float at, Override previous) {
  return Override{Link{{at, std::make_unique<Override>(std::move(previous))}}};
}

WorldPick with_weight(WorldPick pick, float weight) {
  pick.weight = weight;
  return pick;
}

// The pick `from` with its weight rising to 1 from bar `at`.
WorldPick rising(const WorldPick& from, float bars, float at, float fade) {
  return with_weight(from, from.weight + (1.0f - from.weight) * smooth((bars - at) / fade));
}

}  // namespace

Command* Override::command() {
  return std::visit(
      [](auto& link) -> Command* {
        if constexpr (std::is_base_of_v<Command, std::remove_cvref_t<decltype(link)>>)
          return &link;
        else
          return nullptr;
      },
      link);
}

const Command* Override::command() const { return const_cast<Override*>(this)->command(); }

std::expected<Override, std::string> Override::parse(std::string_view text, Override previous, float beat) {
  const float at = bars_of(beat);
  if (text.empty()) return std::unexpected("director: `world` needs next|hold|auto|face|<world>");
  if (text == "auto") {
    if (std::holds_alternative<Auto>(previous.link) || std::holds_alternative<Release>(previous.link))
      return Override{Auto{}};
    return on_top<Release>(at, std::move(previous));
  }
  if (text == "hold") return on_top<Hold>(at, std::move(previous));
  if (text == "next") return on_top<Next>(at, std::move(previous));
  if (text == "face") return on_top<ToFace>(at, std::move(previous));
  return Override{ToWorld{{at, std::make_unique<Override>(std::move(previous))}, std::string(text)}};
}

std::optional<Jump> jump_of(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                            const Override& chain) {
  const Command* command = chain.command();
  if (command == nullptr || std::holds_alternative<Hold>(chain.link) || std::holds_alternative<Release>(chain.link))
    return std::nullopt;
  const float at = command->at;
  const bool flies = director.travel && !director.backdrop;
  Jump jump{.from = now(director, seed, roster, *command->previous, 4.0f * at), .travel_bar = std::ceil(at), .at = at};
  const bool from_face = jump.from.kind == SegmentKind::Face;
  const auto* to_world = std::get_if<ToWorld>(&chain.link);

  if (std::holds_alternative<ToFace>(chain.link) || (to_world != nullptr && to_world->name == "face")) {
    jump.kind = SegmentKind::Face;
    jump.travel = flies && !from_face;
  } else if (to_world != nullptr) {
    std::uint64_t index = 0;
    while (index < roster.count() && roster.entries[index].name != to_world->name) ++index;
    if (index == roster.count()) return std::nullopt;
    const std::uint64_t n = roster.looks(index);
    jump.index = index;
    if (n >= 2 && !from_face && jump.from.index == index)
      jump.look = (jump.from.look + 1) % n;
    else
      jump.look = splitmix64(splitmix64(rotl32(keyed_hash(kSegmentKey, bar(at))) ^ seed ^ kLookSalt)) % n;
    jump.travel = flies && from_face;
  } else {
    DirectorSchedule state = DirectorSchedule::at_bar(director, seed, roster, bar(at));
    state.advance(director, seed, roster);
    jump.kind = state.segment.kind;
    jump.index = state.segment.index;
    jump.look = state.segment.look;
    jump.travel = flies && from_face != (jump.kind == SegmentKind::Face);
  }
  return jump;
}

WorldPick now(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
              float beat) {
  const float bars = bars_of(beat);
  const float fade = fade_of(director);
  if (std::holds_alternative<Auto>(chain.link)) return auto_at(director, seed, roster, beat);
  if (const auto* settled = std::get_if<Settled>(&chain.link)) return settled->pick;
  const Command& command = *chain.command();
  const float at = command.at;
  const auto below = [&](float when) { return now(director, seed, roster, *command.previous, when); };

  if (std::holds_alternative<Hold>(chain.link)) return rising(below(4.0f * at), bars, at, fade);

  if (std::holds_alternative<Release>(chain.link)) {
    const WorldPick held = below(4.0f * at);
    const WorldPick scheduled = auto_at(director, seed, roster, beat);
    if (same_shown(held, scheduled))
      return with_weight(scheduled, held.weight + (scheduled.weight - held.weight) * smooth((bars - at) / fade));
    if (bars < at + fade) return with_weight(held, held.weight * (1.0f - smooth((bars - at) / fade)));
    const float rise = (bars - at - fade) / fade;
    return with_weight(scheduled, std::isnan(rise) ? scheduled.weight : std::fmin(scheduled.weight, smooth(rise)));
  }

  const std::optional<Jump> jump = jump_of(director, seed, roster, chain);
  if (!jump) return below(beat);
  const float switch_bar = jump->travel ? jump->travel_bar + flight_bars(director.travel_bars) / 2.0f : at + fade;
  const WorldPick target{jump->kind, jump->index, jump->look, 0.0f, switch_bar};
  if (same_shown(target, jump->from)) return rising(jump->from, bars, at, fade);
  if (bars < switch_bar)
    return with_weight(jump->from, jump->from.weight * (1.0f - smooth((bars - at) / (switch_bar - at))));
  return with_weight(target, smooth((bars - switch_bar) / fade));
}

void settle(const WorldDirector& director, std::uint64_t seed, const Roster& roster, Override& chain, float) {
  Command* top = chain.command();
  if (top == nullptr || top->previous->command() == nullptr) return;
  const float when = 4.0f * top->at;
  Settled settled{.distance = travel(director, seed, roster, *top->previous, when).distance,
                  .pick = now(director, seed, roster, *top->previous, when)};
  top->previous->link = settled;
}

}  // namespace core::world_director
