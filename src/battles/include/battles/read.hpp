#pragma once
// Reading the web service's battle-deck replies. Nothing here fails: a reply
// that cannot be used reads as none, and an entry that breaks the rules is
// skipped. Every list read is bounded.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battles/records.hpp"
#include "json/value.hpp"

namespace battles {

inline constexpr std::size_t kNameLimit = 24;
inline constexpr std::size_t kSerialLimit = 64;

// "battles:user:" or "battles:global:" and 1 to 64 ASCII letters, digits or "-".
bool is_reference(std::string_view text);

// The value's text without control characters, trimmed of white space, cut
// to `limit` characters; empty for anything but a string.
std::string text(const json::Value& value, std::size_t limit);

// The first `limit` entries of an array that are sounds or clips with a
// reference, the first of a reference kept; none when it is no array.
std::optional<std::vector<Item>> items(const json::Value& value, std::size_t limit);
std::optional<Key> key(const json::Value& value);
NotBrought not_brought(const json::Value& value);
// None when "own" is missing or no array; every other fault only degrades it.
std::optional<Setup> setup_from(const json::Value& reply);

std::optional<Copied> copied(const json::Value& value);
// None when "items" is no array or "remaining" no whole number up to 10000.
std::optional<Page> page_from(const json::Value& reply);

}  // namespace battles
