/*
 * Reads a version of exactly three dot-separated decimal numbers, taking each off the front of the
 * text; any other shape gives no version.
 */
#include "updater/version.hpp"

#include <array>
#include <charconv>

namespace updater {

std::optional<Version> parse_version(std::string_view text) {
  std::array<std::uint64_t, 3> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const char* end = text.data() + text.size();
    // from_chars takes no sign, but a leading '+' or blank must not slip by either.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data(), end, numbers[i]);
    // A number beyond 64 bits stops here instead of wrapping.
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    if (i + 1 < numbers.size()) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty()) return std::nullopt;
  return Version{numbers[0], numbers[1], numbers[2]};
}

}  // namespace updater
