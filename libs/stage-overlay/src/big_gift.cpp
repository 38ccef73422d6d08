/*
 * Reads the big-gift thresholds from the settings and works out how a big gift's card looks at a
 * given moment and how large it is. `moment` derives every part of the pose from one elapsed time,
 * so the same inputs give the same frame. Nothing is stored between calls.
 */
#include "stage_overlay/big_gift.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "json/path.hpp"

namespace stage_overlay::big_gift {
namespace {

// The number at "gifts".`key` of any kind, when there is one.
std::optional<double> threshold(const json::Value& settings, std::string_view key) {
  const json::Value* value = json::find(settings, {"gifts", key});
  if (!value) return std::nullopt;
  if (const auto* u = value->if_unsigned()) return static_cast<double>(*u);
  if (const auto* i = value->if_signed()) return static_cast<double>(*i);
  if (const auto* f = value->if_float()) return *f;
  return std::nullopt;
}

double chosen(const json::Value& settings, std::string_view key, std::span<const double> choices, double fallback) {
  const auto value = threshold(settings, key);
  // The value must equal one of the offered choices exactly; a missing, non-numeric or in-between
  // value gives the fallback.
  return value && std::ranges::find(choices, *value) != choices.end() ? *value : fallback;
}

// The under-damped spring the big-gift card pops in with.
double spring(double tau) {
  // Starts at 0 for tau 0, overshoots 1 and settles there as the exponential dies away.
  return 1.0 - std::exp(-5.541769 * tau) * (std::cos(11.974498 * tau) + 0.462798 * std::sin(11.974498 * tau));
}

}  // namespace

double popup_from(const json::Value& settings) {
  return chosen(settings, "popupFrom", kPopupChoices, kPopupDefault);
}

double stream_from(const json::Value& settings) {
  return chosen(settings, "streamFrom", kStreamChoices, kStreamDefault);
}

std::optional<Moment> moment(std::optional<double> start_ms, double now_ms) {
  // The card starts 200 ms after the gift. Without a start time it is held at 2000 ms, after the
  // entrance and before the exit that begins at 4200.
  const double t = start_ms ? now_ms - *start_ms - 200 : 2000;
  if (t < 0 || t >= 4800) return std::nullopt;
  const double tau = t / 1000;
  const double fade_in = std::min(t / 150, 1.0);
  const double out = std::clamp((t - 4200) / 600, 0.0, 1.0);
  double pop = t <= 0 ? 0.15 : 0.15 + 0.85 * spring(tau);
  // Within 0.01 of full size the pop is exactly 1, which removes the spring's long tail of tiny
  // scale changes.
  if (std::abs(pop - 1) <= 0.01) pop = 1;
  // Falls from 1 to 0 between 250 and 650 ms, and its cube makes the reveal start fast and slow
  // down: at 450 ms it is 0.5, giving 0.875.
  const double come = 1 - std::clamp((t - 250) / 400, 0.0, 1.0);
  // Runs from 0 to 1 between 450 and 1150 ms and is not clamped, so `sweep` means something only
  // while `sweep_on` is true.
  const double sweep = (t - 450) / 700;
  return Moment{
      .sweep_on = sweep >= 0 && sweep < 1,
      .sweep = static_cast<float>(sweep),
      .elapsed = t,
      .opacity = static_cast<float>((1 - out * out) * fade_in),
      .scale = static_cast<float>(pop * (1 + 0.12 * out)),
      .tilt = static_cast<float>(0.012 * std::sin(1.7 * tau) * fade_in),
      .grow = static_cast<float>(std::min(t / 1100, 1.0)),
      .reveal = static_cast<float>((1 - come * come * come) * (1 - out)),
      .out = static_cast<float>(out),
  };
}

float big_gift_size(double diamonds) {
  if (!std::isfinite(diamonds) || diamonds <= 500) return 0.3f;
  constexpr double kLog10Of60 = 1.7781512503836436;
  // A logarithmic scale from 500 to 30000 (60 times 500) diamonds: 5000 gives z of about 0.56 and
  // a size of about 0.69, and from 30000 on the size stays 1.
  const float z = static_cast<float>(std::log10(diamonds / 500) / kLog10Of60);
  return std::min(1.0f, std::max(0.3f, 0.3f + 0.7f * z));
}

}  // namespace stage_overlay::big_gift
