/*
 * Keeps the manual commands laid over the automatic schedule as a chain, in which each command
 * owns the override it was laid on and the lowest link is no command. parse adds a command on top,
 * while now and jump_of read the chain at a time. settle and keep_last_command shorten it in
 * place, so that it need not grow with each command.
 */
#include "core/world_override.hpp"

#include <type_traits>
#include <utility>

#include "director_walk.hpp"
#include "override_walk.hpp"

namespace core::world_director {
namespace {

template <typename Link>
Override on_top(float at, Override previous) {
  return Override{Link{{at, ChainLink(new Override(std::move(previous)))}}};
}

}  // namespace

void ChainDeleter::operator()(Override* link) const {
  // Each link's `previous` is released before the delete, so the link's destructor finds nothing
  // left to free. Plain nested deletion would recurse once per link and could use up the stack on
  // a long chain.
  while (link != nullptr) {
    Command* command = link->command();
    Override* below = command != nullptr ? command->previous.release() : nullptr;
    delete link;
    link = below;
  }
}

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
    // With Auto or Release already on top the result is a bare Auto, and the whole chain passed in
    // is freed.
    if (std::holds_alternative<Auto>(previous.link) || std::holds_alternative<Release>(previous.link))
      return Override{Auto{}};
    return on_top<Release>(at, std::move(previous));
  }
  if (text == "hold") return on_top<Hold>(at, std::move(previous));
  if (text == "next") return on_top<Next>(at, std::move(previous));
  if (text == "face") return on_top<ToFace>(at, std::move(previous));
  // Any other word is stored as a world name unchecked, because no roster is at hand here.
  return Override{ToWorld{{at, ChainLink(new Override(std::move(previous)))}, std::string(text)}};
}

std::optional<Jump> jump_of(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                            const Override& chain) {
  // jumps may be true only for a chain with a command on top, since the next line dereferences it.
  if (!jumps(roster, chain)) return std::nullopt;
  const Command& command = *chain.command();
  // The starting pick is what the chain below shows at the command's own time, in beats: `at` 8
  // asks for beat 32.
  const WorldPick from = ChainWalk(director, seed, roster, *command.previous).pick(4.0f * command.at);
  ScheduleMemo memo(director, seed, roster);
  return jump_over(memo, chain, from);
}

WorldPick now(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
              float beat) {
  return ChainWalk(director, seed, roster, chain).pick(beat);
}

void settle(const WorldDirector& director, std::uint64_t seed, const Roster& roster, Override& chain, float) {
  Command* top = chain.command();
  if (top == nullptr) return;
  // Links below the top that show what is below them are dropped, so two
  // unknown names in a row do not stop the stage at the second one. The top
  // stays whatever it is: the frame reads its name.
  for (ChainLink* slot = &top->previous; (*slot)->command() != nullptr;) {
    // After a drop the slot stays where it is, so the link that moved up is tested in its turn.
    if (passes_through(roster, **slot))
      *slot = std::move((*slot)->command()->previous);
    else
      slot = &(*slot)->command()->previous;
  }
  Command* reader = passes_through(roster, chain) ? top->previous->command() : top;
  if (reader == nullptr || reader->previous->command() == nullptr) return;
  const float when = 4.0f * reader->at;
  ChainWalk below(director, seed, roster, *reader->previous);
  // Both values must be taken before the assignment below, which replaces the link they are read
  // from.
  Settled settled{.distance = below.flight(when).distance, .pick = below.pick(when)};
  // Freeing the links below runs through ChainDeleter, link by link.
  reader->previous->link = settled;
}

void keep_last_command(Override& chain) {
  Command* top = chain.command();
  if (top == nullptr) return;
  ChainLink& below = top->previous;
  Override* base = below.get();
  while (base->command() != nullptr) base = base->command()->previous.get();
  if (base == below.get()) return;
  // The base is moved out before reset frees the links above it. Hold over Next over Auto becomes
  // Hold over Auto.
  Override kept{std::move(base->link)};
  below.reset(new Override(std::move(kept)));
}

}  // namespace core::world_director
