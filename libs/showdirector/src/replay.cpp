/*
 * Writes an event as one line of text: the time, a word for the kind, then its fields, separated
 * by spaces. format_event puts the time in front of what words returns, and words chooses the
 * layout by the event's type. The small helpers give numbers, flags and framing lists one fixed
 * form without spaces.
 */
#include "showdirector/replay.hpp"

#include <array>
#include <charconv>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

namespace showdirector::replay {
namespace {

namespace event = types::event;

// Fixed notation keeps exponents out; without a precision it is still the
// shortest form that reads back to the same float.
std::string number(float value) {
  // Leaves room for the longest fixed form: the largest float has 39 digits before the point, and
  // the smallest need dozens of zeros after it.
  std::array<char, 64> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                          std::chars_format::fixed);
  if (error != std::errc()) return "0";  // wider than any finite float can print
  // to_chars writes no terminating zero, so the string is built up to end.
  return std::string(digits.data(), end);
}

std::string_view flag(bool value) { return value ? "1" : "0"; }

// An empty list becomes "-" so that the field is still there; face and wide give "face,wide".
std::string framings(const std::vector<types::Framing>& list) {
  if (list.empty()) return "-";
  std::string joined;
  for (types::Framing framing : list) {
    if (!joined.empty()) joined += ',';
    joined += types::name(framing);
  }
  return joined;
}

// Gives for example "beat 128.5 1 0.75". The return type of the lambda is spelled out because some
// branches return a literal and others a string.
std::string words(const types::Event& e) {
  return std::visit(
      [](const auto& v) -> std::string {
        using E = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<E, event::Gift>) {
          return fmt::format("gift {} {} {} {}", v.user, v.gift, v.coins, v.count);
        } else if constexpr (std::is_same_v<E, event::Like>) {
          return fmt::format("like {} {}", v.user, v.count);
        } else if constexpr (std::is_same_v<E, event::Share>) {
          return fmt::format("share {}", v.user);
        } else if constexpr (std::is_same_v<E, event::Join>) {
          return fmt::format("join {}", v.user);
        } else if constexpr (std::is_same_v<E, event::Chat>) {
          // The chat text comes last since it may hold spaces; cam_add puts the camera's name last
          // in the same way.
          return fmt::format("chat {} {} {}", v.user, flag(v.first_time), v.text);
        } else if constexpr (std::is_same_v<E, event::BattleStart>) {
          return "battle_start";
        } else if constexpr (std::is_same_v<E, event::BattleScore>) {
          return fmt::format("battle_score {} {}", v.left, v.right);
        } else if constexpr (std::is_same_v<E, event::BattleEnd>) {
          return "battle_end";
        } else if constexpr (std::is_same_v<E, event::Beat>) {
          return fmt::format("beat {} {} {}", number(v.bpm), flag(v.downbeat), number(v.strength));
        } else if constexpr (std::is_same_v<E, event::Drop>) {
          return "drop";
        } else if constexpr (std::is_same_v<E, event::Hands>) {
          return fmt::format("hands {}", number(v.level));
        } else if constexpr (std::is_same_v<E, event::Key>) {
          return fmt::format("key {}", types::name(v.key));
        } else if constexpr (std::is_same_v<E, event::CamAdd>) {
          return fmt::format("cam_add {} {} {}", v.info.id, framings(v.info.framings), v.info.name);
        } else {
          // Fails the build when an event type has no branch, so a new one can't be written under
          // the wrong word.
          static_assert(std::is_same_v<E, event::CamRemove>);
          return fmt::format("cam_remove {}", v.id);
        }
      },
      e);
}

}  // namespace

// The time is written as its plain number, so a drop at 0 gives "0 drop".
std::string format_event(types::Time now, const types::Event& event) {
  return fmt::format("{} {}", now, words(event));
}

}  // namespace showdirector::replay
