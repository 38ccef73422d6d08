#pragma once
// Checks an overlay layout against fixed limits before it is drawn, and the
// two small checks the element painters use for colours and picture paths.
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "stage_overlay/documents.hpp"

namespace stage_overlay::validate {

// A failed check; callers pass `message` on unchanged.
struct Error {
  std::string message;
  // Error("message"), for logs and test output.
  std::string debug() const;
  friend bool operator==(const Error&, const Error&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Error& e) { return os << e.debug(); }
};

// The first rule the layout breaks, in a fixed order of checks; lengths are
// counted in UTF-16 code units.
std::expected<void, Error> validate_layout(const model::OverlayLayout& layout);

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Exactly "#rrggbb" with hexadecimal digits of either case; nothing otherwise.
std::optional<Rgb> parse_color(std::string_view text);

// A relative path of 1 to 256 bytes that stays inside the folder it is
// resolved in: no ":" or backslash, no control characters, no empty, "." or
// ".." piece between slashes.
bool safe_rel_path(std::string_view text);

// Length in UTF-16 code units of valid UTF-8 text.
std::size_t utf16_length(std::string_view text);

}  // namespace stage_overlay::validate
