#pragma once
// The cards on screen and the show's top gifter, shared by the show thread
// that sets them and the overlay painter that reads them. Each of the three
// values has its own lock, held only to copy or replace it; no call holds two.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "show_out/card/card.hpp"

namespace show_out::card {

// How long a card stays, and how long it takes to fade in and out.
inline constexpr std::uint64_t kLifeMs = 2500;
inline constexpr std::uint64_t kFadeMs = 250;

enum class Slot : std::uint8_t {
  Normal,  // SHOWN
  Top,     // SHOWN_TOP: cards for the top gifter
};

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

// One studio's two slots and top gifter, kept with the app's state
// (`show_out::cards_of`) and handed to the overlay painter.
struct Cards {
  SlotState normal;
  SlotState top;
  TopState gifter;
};

// Puts the card into the slot its `top` names with the time it was set
// (milliseconds since the UNIX epoch), replacing what the slot held.
void set(Cards& cards, Card card, std::uint64_t now_ms);
// Empties both slots.
void clear(Cards& cards);

struct Shown {
  Card card;
  float fade = 0;  // 0 to 1
  std::uint64_t set_ms = 0;
};

// A copy of the slot's card with its fade at `now_ms`: in over the first
// 250 ms, out over the last 250 ms. A card whose life is over empties the
// slot; a clock earlier than the set time counts as age 0.
std::optional<Shown> shown(Cards& cards, Slot slot, std::uint64_t now_ms);

// Notes a gift event's sender and coin value: the sender becomes the top
// gifter unless someone gave more before; an equal value takes the place.
void heard_gift(Cards& cards, std::string_view name, std::uint64_t value);
void forget_top(Cards& cards);
// True when `name` is the top gifter, byte for byte.
bool is_top(Cards& cards, std::string_view name);

}  // namespace show_out::card
