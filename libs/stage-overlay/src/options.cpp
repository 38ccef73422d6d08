/*
 * Reads typed values out of a JSON map. A missing key and a value of the wrong type both give an
 * empty result, so the caller can supply one fallback for either.
 */
#include "stage_overlay/options.hpp"

#include <cmath>

namespace stage_overlay::options {

std::optional<double> number(const model::Map& map, std::string_view key) {
  const json::Value* value = map.find(key);
  if (!value) return std::nullopt;
  double n = 0;
  // Integers become doubles, so beyond 2^53 neighbouring values may merge.
  if (const auto* u = value->if_unsigned())
    n = static_cast<double>(*u);
  else if (const auto* i = value->if_signed())
    n = static_cast<double>(*i);
  else if (const auto* f = value->if_float())
    n = *f;
  else
    return std::nullopt;
  // Infinity and NaN count as missing, which spares callers a check.
  if (!std::isfinite(n)) return std::nullopt;
  return n;
}

std::optional<std::string_view> text(const model::Map& map, std::string_view key) {
  const json::Value* value = map.find(key);
  const json::String* s = value ? value->if_string() : nullptr;
  if (!s) return std::nullopt;
  // Points into the map's own string, so it is valid only while that value stays unchanged.
  return std::string_view(*s);
}

std::optional<bool> flag(const model::Map& map, std::string_view key) {
  const json::Value* value = map.find(key);
  const bool* b = value ? value->if_bool() : nullptr;
  if (!b) return std::nullopt;
  return *b;
}

}  // namespace stage_overlay::options
