#pragma once
// The safety gate every emitted action passes: it limits strobe flashes, lets a
// blackout or stop-all through only after a confirming second press, masks
// blocked words on cards, filters quotes, and honours the "!nostory" opt-out.
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "showdirector/types.hpp"

namespace showdirector::safety {

using types::Action;
using types::DeckKey;
using types::Time;

// Plain value owned by the director; every time comes in as an argument.
class Gate {
 public:
  // The action to queue, possibly changed (a strobe burst cut to what is left of
  // 3 flashes in any rolling second, a card's text masked, a video job's quotes
  // filtered), or none to drop it.
  std::optional<Action> pass(Action action, Time now);
  // Whether this press counts: "blackout" and "stopall" count on the second
  // press within 3 s of the first, and then let one such action pass. Other keys always count.
  bool confirm(DeckKey key, Time now);
  // True when the chat line is the "!nostory" opt-out command: `user` is then
  // kept out of video jobs and quotes for the rest of the show.
  bool note_chat(std::string_view user, std::string_view text);
  bool opted_out(std::string_view user) const { return nostory_.contains(user); }

  // No word of the text, lower-cased, is blocked.
  static bool is_clean(std::string_view text);
  // Whether a lower-cased word begins with a blocked stem.
  static bool blocked(std::string_view lowered_word);
  // The text with each blocked word replaced by one "*" per character.
  static std::string mask(std::string_view text);

 private:
  // A key press waiting for its confirmation, and a confirmed action that may pass once.
  struct Confirmation {
    std::optional<Time> first_press;
    bool confirmed = false;

    bool press(Time now);
    bool use();
  };
  struct Strobe {
    Time at = 0;
    std::uint8_t flashes = 0;
  };

  std::optional<std::uint8_t> allow_flashes(std::uint8_t asked, Time now);

  Confirmation blackout_;
  Confirmation stopall_;
  std::deque<Strobe> strobes_;  // bursts let through in the last second, oldest first
  std::set<std::string, std::less<>> nostory_;
};

}  // namespace showdirector::safety
