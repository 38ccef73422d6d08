// The flyers' default lists, density cap and director verbs, in 32-bit floats.
#include "core/flyers.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "json/write_record.hpp"

namespace core::flyers {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDefaultCount = 3.0f;

}  // namespace

std::vector<std::size_t> slots() { return {1, 2, 3, 4}; }

std::vector<std::array<float, 2>> depths() { return {{5.0f, 9.0f}, {11.0f, 18.0f}, {22.0f, 36.0f}}; }

std::uint32_t Density::cap(std::uint32_t n, float t, float offset) const {
  const float period = std::fmax(phrase, 1.0f);
  const float swing = 0.5f - 0.5f * std::cos((t / period + offset) * kTwoPi);
  const float share = std::clamp(lo + (hi - lo) * swing, 0.0f, 1.0f);
  const auto count = base::saturate_cast<std::uint32_t>(std::round(share * static_cast<float>(n)));
  // At least one flyer is always shown.
  return count == 0 ? 1 : std::min(count, std::max(n, 1u));
}

std::expected<Override, std::string> Override::parse(std::string_view verb, std::optional<float> count, float now) {
  // A count that reads as NaN is taken as none, so "on" and "burst" always carry 1..16.
  const float given = count && !std::isnan(*count) ? std::clamp(*count, 1.0f, 16.0f) : kDefaultCount;
  const Override started{.verb = Verb::On, .count = static_cast<std::uint32_t>(given), .at = std::ceil(now)};
  if (verb == "auto") return Override{.verb = Verb::Auto};
  if (verb == "off") return Override{.verb = Verb::Off};
  if (verb == "on") return started;
  if (verb == "burst") return Override{.verb = Verb::Burst, .count = started.count, .at = started.at};
  return std::unexpected(fmt::format("director: unknown flyers verb `{}` (on, off, burst, auto)", verb));
}

json::Value write_flyers(const Flyers& flyers) { return json::to_value(flyers, json::KeyOrder::Ascending); }

}  // namespace core::flyers
