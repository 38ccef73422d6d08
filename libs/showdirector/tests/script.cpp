/*
 * Supports the director tests with short builders for events, a runner that plays a script and a
 * printer for actions. A script is a list of steps that either push an event or tick the clock;
 * run() plays them in order on the caller's director and gathers every action made. The director
 * is not reset, so a test can call run() again and go on from the same state.
 */
#include "script.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace showdirector::script {

std::vector<Action> run(director::Director& director, const std::vector<Step>& script) {
  std::vector<Action> all;
  const auto take = [&] {
    // Moves the actions out of the director's batch and appends them, which keeps them in the
    // order they were made.
    for (Action& action : director.take_actions()) all.push_back(std::move(action));
  };
  for (const Step& step : script) {
    // A step without an event is a tick. Actions caused by pushes stay in the director until the
    // next tick step collects them.
    if (step.event) {
      director.push(*step.event, step.at);
    } else {
      director.tick(step.at);
      take();
    }
  }
  // Collects what came after the last tick; a script of pushes alone would otherwise return
  // nothing.
  take();
  return all;
}

Event gift(std::string user, std::string name, std::uint32_t coins, std::uint32_t count) {
  return types::event::Gift{std::move(user), std::move(name), coins, count};
}
Event chat(std::string user, std::string text) { return types::event::Chat{std::move(user), std::move(text), false}; }
Event key(types::DeckKey::Code code) { return types::event::Key{{code}}; }
// The tempo is fixed at 120, so eight beats last 4 s in scripts built with this.
Event beat(bool downbeat) { return types::event::Beat{120, downbeat, 0}; }
Event cam_add(types::CamId id, std::vector<types::Framing> framings) {
  // The name follows from the id: camera 3 is called "cam 3".
  return types::event::CamAdd{{id, fmt::format("cam {}", id), std::move(framings)}};
}
Event cam_remove(types::CamId id) { return types::event::CamRemove{id}; }
Event score(std::uint32_t left, std::uint32_t right) { return types::event::BattleScore{left, right}; }

// The order of the tags is fixed, which matters when whole lists are compared; a theme of fire
// becomes "theme:fire".
std::vector<std::string> seeded_tags(std::string_view mood, std::string_view theme, std::string_view color,
                                     std::string_view tempo) {
  return {fmt::format("mood:{}", mood), fmt::format("theme:{}", theme), fmt::format("color:{}", color),
          fmt::format("tempo:{}", tempo)};
}

std::string describe(const Action& action) {
  namespace a = types::action;
  // The stated return type is needed because std::visit wants the same type from every
  // alternative, and the StopAll branch returns a plain literal.
  return std::visit(
      [](const auto& v) -> std::string {
        using A = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<A, a::World>) {
          // A missing item prints as -1 so that it stays distinct from item 0.
          return fmt::format("World [{}] item={} mood={}", fmt::join(v.tags, " "), v.item ? int(*v.item) : -1,
                             types::name(v.mood));
        } else if constexpr (std::is_same_v<A, a::Power>) {
          // With a gift of one coin this reads "gift=Rose/1", without a gift "gift=-".
          return fmt::format("Power {} gift={} size={}", v.kind,
                             v.gift ? fmt::format("{}/{}", v.gift->name, v.gift->coins) : "-", v.size);
        } else if constexpr (std::is_same_v<A, a::Cue>) {
          return fmt::format("Cue on_beat={} look={} arg={}", v.on_beat, int(v.look), v.arg);
        } else if constexpr (std::is_same_v<A, a::Cut>) {
          return fmt::format("Cut hold={} cam={} framing={}", v.hold_ms, v.cam, types::name(v.framing));
        } else if constexpr (std::is_same_v<A, a::Video>) {
          std::vector<std::string> quotes;
          for (const types::Quote& q : v.quotes) quotes.push_back(q.user + ": " + q.text);
          // Two quotes come out as "[carl: love this!! | erin: again!]", none as "[]".
          return fmt::format("Video {} about {} [{}]", v.kind, v.user, fmt::join(quotes, " | "));
        } else if constexpr (std::is_same_v<A, a::Card>) {
          return fmt::format("Card '{}' for {}", v.text, v.user);
        } else if constexpr (std::is_same_v<A, a::Laser>) {
          return "Laser " + v.name;
        } else if constexpr (std::is_same_v<A, a::StopAll>) {
          return "StopAll";
        } else {
          // Takes every type not named above, so a new kind of action needs its own branch unless
          // it also has ms and reason.
          return fmt::format("Transition {} ms {}", v.ms, types::name(v.reason));
        }
      },
      action);
}

}  // namespace showdirector::script
