#pragma once
// Any JSON number, whichever kind the parser kept it as, as a 64-bit float.
#include <optional>

#include "json/value.hpp"

namespace render {

inline std::optional<double> json_number(const json::Value& v) {
  if (const auto* u = v.if_unsigned()) return static_cast<double>(*u);
  if (const auto* s = v.if_signed()) return static_cast<double>(*s);
  if (const auto* f = v.if_float()) return *f;
  return std::nullopt;
}

}  // namespace render
