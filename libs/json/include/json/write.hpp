#pragma once
// The writer: value tree to JSON text.
//
// Floats are written in the shortest form that reads back to the same value
// (64-bit, or 32-bit for values made by `Value::single`), always recognisable
// as floats: a whole value gets ".0" ("1.0"), large and small ones an exponent
// ("1e21", "1.5e-7"). Keys are written in the object's stored order.
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace json {

enum class Style {
  Compact,  // no white space at all
  Pretty,   // two spaces per level, "key": value, one member or item per line
};

std::string to_text(const Value& value, Style style = Style::Compact);
void append_text(std::string& out, const Value& value, Style style = Style::Compact);

// The number texts the writer uses; nothing for NaN and the infinities, which
// JSON cannot hold.
std::optional<std::string> format_double(double v);
std::optional<std::string> format_float(float v);

// Appends `s` as a JSON string: quotes, backslash escapes for '"', '\\' and
// control characters (\b \f \n \r \t, others as \u00xx).
void append_quoted(std::string& out, std::string_view s);

}  // namespace json
