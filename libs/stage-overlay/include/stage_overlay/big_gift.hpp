#pragma once
// The big-gift thresholds kept in a stage settings document's "gifts": the
// gift value from which a gift pops up on the stage and from which it is
// shown as a stream. A value that is not one of the offered choices reads as
// the default.
#include <array>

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

}  // namespace stage_overlay::big_gift
