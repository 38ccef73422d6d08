/*
 * Holds the cards on show and the gifter with the highest value heard. The normal and the top slot
 * each keep one card with the time it was set, and a new card replaces the old one. Expiry has no
 * timer: shown drops an outdated card when it is asked for it. Each slot and the gifter have their
 * own mutex, and no function here holds two at once.
 */
#include <algorithm>
#include <mutex>
#include <utility>

#include "show_out/card/slots.hpp"

namespace show_out::card {
namespace {

SlotState& slot_state(Cards& cards, Slot slot) { return slot == Slot::Top ? cards.top : cards.normal; }

void empty(Cards& cards, Slot slot) {
  SlotState& state = slot_state(cards, slot);
  std::lock_guard lock(state.mutex);
  state.held.reset();
}

}  // namespace

void set(Cards& cards, Card card, std::uint64_t now_ms) {
  SlotState& state = slot_state(cards, card.top ? Slot::Top : Slot::Normal);
  Held held{std::move(card), now_ms};
  std::optional<Held> dropped;  // freed after the lock is released
  std::lock_guard lock(state.mutex);
  dropped = std::exchange(state.held, std::move(held));
}

void clear(Cards& cards) {
  empty(cards, Slot::Normal);
  empty(cards, Slot::Top);
}

std::optional<Shown> shown(Cards& cards, Slot slot, std::uint64_t now_ms) {
  SlotState& state = slot_state(cards, slot);
  std::lock_guard lock(state.mutex);
  if (!state.held) return std::nullopt;
  // A clock reading before set_ms counts as age 0, since the unsigned subtraction would wrap and
  // expire the card.
  const std::uint64_t age = now_ms > state.held->set_ms ? now_ms - state.held->set_ms : 0;
  if (age >= kLifeMs) {
    state.held.reset();
    return std::nullopt;
  }
  // Fades in over the first kFadeMs and out over the last: halfway through either the result is
  // 0.5, and between them it is 1.
  const std::uint64_t edge = std::min({age, kLifeMs - age, kFadeMs});
  return Shown{state.held->card, static_cast<float>(edge) / static_cast<float>(kFadeMs), state.held->set_ms};
}

void heard_gift(Cards& cards, std::string_view name, std::uint64_t value) {
  TopState& state = cards.gifter;
  std::lock_guard lock(state.mutex);
  // A tie goes to the newer gift: after Ann with 50, Ben with 50 becomes the top gifter.
  if (!state.gifter || value >= state.gifter->value) state.gifter = TopGifter{std::string(name), value};
}

void forget_top(Cards& cards) {
  TopState& state = cards.gifter;
  std::lock_guard lock(state.mutex);
  state.gifter.reset();
}

bool is_top(Cards& cards, std::string_view name) {
  TopState& state = cards.gifter;
  std::lock_guard lock(state.mutex);
  return state.gifter && state.gifter->name == name;
}

}  // namespace show_out::card
