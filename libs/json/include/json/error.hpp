#pragma once
// Reading errors and the pieces their texts are built from.
//
// Every error is one line. Errors raised while reading JSON text end with
// " at line L column C" (line from 1; column counts the bytes of the line
// consumed when reading stopped); errors from a value tree carry no position.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace json {

class Value;

struct Error {
  std::string message;     // the whole text, position included when there is one
  std::size_t line = 0;    // 0 when the error has no position
  std::size_t column = 0;
  friend bool operator==(const Error&, const Error&) = default;
};

// How an offending value is named in "invalid type: {found}, expected {what}".
std::string describe_unsigned(std::uint64_t v);  // integer `7`
std::string describe_signed(std::int64_t v);     // integer `-7`
std::string describe_float(double v);            // floating point `1.0`
std::string describe_string(std::string_view s); // string "a\"b"
std::string describe(const Value& v);            // any value: null, boolean `true`, sequence, map, ...

// `a`; `a` or `b`; one of `a`, `b`, `c`
std::string name_list(std::span<const std::string_view> names);

// The error texts every reader shares.
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
std::string invalid_type(std::string_view found, std::string_view what);
std::string invalid_value(std::string_view found, std::string_view what);
std::string invalid_length(std::size_t n, std::string_view what);
// "1 element in sequence" / "{n} elements in sequence"
std::string elements_in_sequence(std::size_t n);

}  // namespace json
