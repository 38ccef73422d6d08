#include "stage_overlay/big_gift.hpp"

#include <algorithm>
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
  return value && std::ranges::find(choices, *value) != choices.end() ? *value : fallback;
}

}  // namespace

double popup_from(const json::Value& settings) {
  return chosen(settings, "popupFrom", kPopupChoices, kPopupDefault);
}

double stream_from(const json::Value& settings) {
  return chosen(settings, "streamFrom", kStreamChoices, kStreamDefault);
}

}  // namespace stage_overlay::big_gift
