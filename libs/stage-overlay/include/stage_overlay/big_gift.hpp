#pragma once
// Big gifts: the thresholds kept in a stage settings document's "gifts" (the
// gift value from which a gift pops up on the stage and from which it is
// shown as a stream; a value that is not one of the offered choices reads as
// the default), the time curve of a big gift's card and its size factor.
#include <array>
#include <optional>

#include "json/value.hpp"

namespace stage_overlay::big_gift {

inline constexpr std::array<double, 5> kPopupChoices{0, 100, 500, 1000, 5000};
inline constexpr std::array<double, 4> kStreamChoices{100, 500, 1000, 5000};
inline constexpr double kPopupDefault = 0;
inline constexpr double kStreamDefault = 500;

// "gifts"."popupFrom" when it is one of the popup choices, else 0.
double popup_from(const json::Value& settings);
// "gifts"."streamFrom" when it is one of the stream choices, else 500.
double stream_from(const json::Value& settings);

// Where a big gift's card is in its show, `elapsed` ms in.
struct Moment {
  bool sweep_on = false;  // while 0 <= sweep < 1
  float sweep = 0;        // progress of the sheen across the card
  double elapsed = 0;
  float opacity = 0;
  float scale = 0;  // the spring's pop, grown a little while fading out
  float tilt = 0;
  float grow = 0;
  float reveal = 0;  // how far the credit card has come in
  float out = 0;     // how far the card has faded out
};

// The card's moment at `now_ms` for a gift that came at `start_ms`: the first
// 200 ms are for preparing its pictures and the show lasts 4800 ms after
// that. Without a start the moment is frozen 2000 ms in.
std::optional<Moment> moment(std::optional<double> start_ms, double now_ms);

// The size factor of a gift of `diamonds`: 0.3 up to 500, growing with the
// logarithm to 1 at 30 000 and staying there; 0.3 for a value that is not finite.
float big_gift_size(double diamonds);

}  // namespace stage_overlay::big_gift
