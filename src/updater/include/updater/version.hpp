#pragma once
// Release versions as three numbers ("1.4.2"), compared number by number.
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const Version&) const = default;
};

// Exactly three decimal numbers joined by dots; anything else is nothing.
std::optional<Version> parse_version(std::string_view text);

}  // namespace updater
