/*
 * Builds the wording of the reader's error messages. The describe functions name what was found,
 * name_list spells out the names that would have been accepted, and the remaining functions put
 * such pieces into whole sentences. Nothing here keeps state or raises an error: each function
 * returns its text, and the caller reports it.
 */
#include "json/error.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/debug_quoted.hpp"
#include "json/source.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace json {

std::string describe_unsigned(std::uint64_t v) { return fmt::format("integer `{}`", v); }
std::string describe_signed(std::int64_t v) { return fmt::format("integer `{}`", v); }

std::string describe_float(double v) {
  const auto text = format_double(v);
  // format_double gives nothing for NaN and the infinities, so they are named here. NaN is tested
  // first because `v < 0` is false for it and it would pass for "inf".
  return fmt::format("floating point `{}`", text ? *text : (std::isnan(v) ? "NaN" : (v < 0 ? "-inf" : "inf")));
}

std::string describe_string(std::string_view s) { return "string " + base::debug_quoted(s); }

// `kind` tells which of u, i and d holds the number.
std::string describe(const Number& n) {
  switch (n.kind) {
    case Kind::Unsigned: return describe_unsigned(n.u);
    case Kind::Signed: return describe_signed(n.i);
    default: return describe_float(n.d);
  }
}

// Scalars are shown with their value, containers only by their kind, so a message stays short
// however large the container is.
std::string describe(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return *v.if_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Unsigned: return describe_unsigned(*v.if_unsigned());
    case Kind::Signed: return describe_signed(*v.if_signed());
    case Kind::Float: return describe_float(*v.if_float());
    case Kind::String: return describe_string(*v.if_string());
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "null";
}

// One name gives `a`, two give `a` or `b`, three give one of `a`, `b`, `c`.
std::string name_list(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0: return "";
    case 1: return fmt::format("`{}`", names[0]);
    case 2: return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", names[i]);
      }
      return out;
    }
  }
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  // name_list is empty for no names, which would end the message right after "expected".
  if (keys.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  return fmt::format("unknown field `{}`, expected {}", key, name_list(keys));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
  return fmt::format("unknown variant `{}`, expected {}", name, name_list(names));
}

// `found` goes in without backticks, since the describe functions have already set them: invalid
// type: integer `5`, expected a map.
std::string invalid_type(std::string_view found, std::string_view what) {
  return fmt::format("invalid type: {}, expected {}", found, what);
}

std::string invalid_value(std::string_view found, std::string_view what) {
  return fmt::format("invalid value: {}, expected {}", found, what);
}

std::string invalid_length(std::size_t n, std::string_view what) {
  return fmt::format("invalid length {}, expected {}", n, what);
}

std::string elements_in_sequence(std::size_t n) {
  return n == 1 ? std::string("1 element in sequence") : fmt::format("{} elements in sequence", n);
}

}  // namespace json
