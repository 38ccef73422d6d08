#pragma once
// What the two reading sources (JSON text, value tree) have in common: the
// kind of the next value, a number in its three forms, and the rules that
// differ between a parsed value tree and buffered element content.
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace json {

enum class Peek : std::uint8_t { Null, True, False, Number, String, Array, Object, Bad };

struct Number {
  Kind kind = Kind::Unsigned;  // Unsigned, Signed or Float
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
  // The number as the JSON text spells it, for readers of integers wider than
  // 64 bits (which `u` cannot hold and `d` only approximates). Valid until the
  // next take; empty when the number comes from a value tree.
  std::string_view text;
};

// How an offending number is named in error texts: integer `7`, floating point `1.5`.
std::string describe(const Number& n);

// The container a failed member or item was read in.
enum class Container : std::uint8_t { Object, Array };

// The rules a value tree is read by.
enum class Rules : std::uint8_t {
  // A parsed tree: an over-long array form fails with "fewer elements in
  // array"; a data-less keyword in object form needs null.
  Tree,
  // Buffered element content: an over-long array form fails with "{K}
  // elements in sequence"; a data-less keyword also accepts an empty object.
  Buffer,
};

}  // namespace json
