#include <algorithm>
#include <mutex>
#include <utility>

#include "show_out/card/slots.hpp"

namespace show_out::card {
namespace {

struct Held {
  Card card;
  std::uint64_t set_ms = 0;
};

struct SlotState {
  std::mutex mutex;
  std::optional<Held> held;
};

struct TopGifter {
  std::string name;
  std::uint64_t value = 0;
};

struct TopState {
  std::mutex mutex;
  std::optional<TopGifter> gifter;
};

// Process-wide and never destroyed: the painter may read them to the end.
SlotState& slot_state(Slot slot) {
  static SlotState* const normal = new SlotState;
  static SlotState* const top = new SlotState;
  return slot == Slot::Top ? *top : *normal;
}

TopState& top_state() {
  static TopState* const state = new TopState;
  return *state;
}

void empty(Slot slot) {
  SlotState& state = slot_state(slot);
  std::lock_guard lock(state.mutex);
  state.held.reset();
}

}  // namespace

void set(Card card, std::uint64_t now_ms) {
  SlotState& state = slot_state(card.top ? Slot::Top : Slot::Normal);
  Held held{std::move(card), now_ms};
  std::optional<Held> dropped;  // freed after the lock is released
  std::lock_guard lock(state.mutex);
  dropped = std::exchange(state.held, std::move(held));
}

void clear() {
  empty(Slot::Normal);
  empty(Slot::Top);
}

std::optional<Shown> shown(Slot slot, std::uint64_t now_ms) {
  SlotState& state = slot_state(slot);
  std::lock_guard lock(state.mutex);
  if (!state.held) return std::nullopt;
  const std::uint64_t age = now_ms > state.held->set_ms ? now_ms - state.held->set_ms : 0;
  if (age >= kLifeMs) {
    state.held.reset();
    return std::nullopt;
  }
  const std::uint64_t edge = std::min({age, kLifeMs - age, kFadeMs});
  return Shown{state.held->card, static_cast<float>(edge) / static_cast<float>(kFadeMs), state.held->set_ms};
}

void heard_gift(std::string_view name, std::uint64_t value) {
  TopState& state = top_state();
  std::lock_guard lock(state.mutex);
  if (!state.gifter || value >= state.gifter->value) state.gifter = TopGifter{std::string(name), value};
}

void forget_top() {
  TopState& state = top_state();
  std::lock_guard lock(state.mutex);
  state.gifter.reset();
}

bool is_top(std::string_view name) {
  TopState& state = top_state();
  std::lock_guard lock(state.mutex);
  return state.gifter && state.gifter->name == name;
}

}  // namespace show_out::card
