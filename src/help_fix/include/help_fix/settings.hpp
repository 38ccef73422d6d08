#pragma once
// The studio's settings files that fixes read, and the sixteen keys they may
// write, each with the kind of value it takes and the words the user sees.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace help_fix::settings {

// Named "mixer", "setup" and "deck" in arguments and results.
enum class SettingsFile { Mixer, Setup, Deck };

std::string_view name(SettingsFile file);
// "mixer.json", "setup.json", "battles-deck.json" in the application data folder.
std::string_view file_name(SettingsFile file);

struct Kind {
  enum class Type { Bool, Int, OneOf };
  Type type = Type::Bool;
  std::int64_t min = 0;  // Int only, both ends included
  std::int64_t max = 0;
  std::span<const std::string_view> texts;  // OneOf only, letter case counts

  // The value itself when it is of this kind, else "bad_args". An integer is
  // a JSON integer (50.0 is not), an unsigned one above the signed range never
  // fits.
  std::expected<json::Value, std::string> check(const json::Value& value) const;
};

struct Rule {
  Kind kind;
  std::string_view key;    // dotted path into the file's object
  std::string_view label;  // the note of a change, in the user's words
  SettingsFile file;
};

// The sixteen rules in their fixed order.
std::span<const Rule> rules();

// Exact match of both; the deck has none.
std::optional<Rule> rule(SettingsFile file, std::string_view key);

// The file's keys in table order.
std::vector<std::string_view> writable(SettingsFile file);

}  // namespace help_fix::settings

template <>
inline constexpr auto json::shape<help_fix::settings::SettingsFile> =
    json::enumeration<help_fix::settings::SettingsFile>("mixer", "setup", "deck");
