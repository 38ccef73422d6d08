#pragma once
// The strict JSON parser: text in, value tree or one error out.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include "json/error.hpp"
#include "json/value.hpp"

namespace json {

// An array or object at this nesting level (the outermost value is level 1)
// fails with "recursion limit exceeded", on every reading road.
inline constexpr std::size_t kNestingLimit = 128;

enum class DuplicateKeys : std::uint8_t {
  Error,     // "duplicate field `k`" with its position
  LastWins,  // the key keeps its first place and takes the later value
  Keep,      // every member is kept (document order only)
};

// A "\\u" escape of a UTF-16 surrogate without its other half.
enum class LoneSurrogates : std::uint8_t {
  Refuse,   // "lone leading surrogate in hex escape" with its position
  Replace,  // read as U+FFFD: text from outside (a name cut inside an emoji) still reads
};

struct ParseOptions {
  KeyOrder order = KeyOrder::Document;
  DuplicateKeys duplicates = DuplicateKeys::LastWins;
  LoneSurrogates lone_surrogates = LoneSurrogates::Refuse;
};

// The renderer's value tree: each key once, ascending byte order, last value wins.
inline constexpr ParseOptions kSortedTree{KeyOrder::Ascending, DuplicateKeys::LastWins};
// Document order with repeats kept, as buffered element content holds them.
inline constexpr ParseOptions kBufferedTree{KeyOrder::Document, DuplicateKeys::Keep};

// The whole text must be one JSON value with nothing but white space after it.
std::expected<Value, Error> parse(std::string_view text, ParseOptions options = {});

}  // namespace json
