#pragma once
// The line-up: gathers each sender's gifts into one thank-you card, waits until
// the sender pauses (or the card is old), hands due cards out in small batches,
// and keeps the show quiet while a batch is showing.
//
// A gift storm cannot swell it: no more cards wait than the batches of a
// card's 20 s can show, and no card lists more gift names than a viewer
// reads. Gifts of the senders and names already waiting still add to their
// counts; the rest get no card, told once in the log until there is room again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "showdirector/types.hpp"

namespace showdirector::lineup {

using types::Time;

struct GiftCount {
  std::string name;
  std::uint32_t count = 0;
};

struct Card {
  std::string user;
  std::vector<GiftCount> gifts;  // one per gift name, in order of the first gift of that name
  Time first = 0;
  Time last = 0;

  // "ann sent 3x Rose, 1x Tiny Diny": every "_" in a gift name reads as a blank.
  std::string text() const;
};

// A card due for showing.
struct Shown {
  std::string user;
  std::string text;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Plain value owned by the director; every time comes in as an argument.
class Lineup {
 public:
  static constexpr std::size_t kMaxCards = 28;     // seven batches of four in 20 s
  static constexpr std::size_t kMaxGiftNames = 8;  // on one card

  // Notes one gift event; a count of 0 counts as 1. Takes the same time
  // however many cards wait.
  void add(std::string_view user, std::string_view gift, std::uint32_t count, Time now);
  // The batch of due cards in showing order (oldest first: four, plus every card
  // older than 20 s), or none before the 3-s spacing or when nothing is due.
  std::vector<Shown> tick(Time now);
  // Drops all waiting cards; the spacing and the quiet time stay.
  void clear();

  // Cards are showing until then: no transitions and no beat cuts.
  Time quiet_until() const { return quiet_until_; }
  const std::vector<Card>& cards() const { return cards_; }

 private:
  void index_cards();
  void refuse();

  std::vector<Card> cards_;
  std::unordered_map<std::string, std::size_t> by_user_;  // position in cards_
  bool refusing_ = false;  // gifts have gone without a card since the last room
  Time next_ = 0;
  Time quiet_until_ = 0;
};

}  // namespace showdirector::lineup
