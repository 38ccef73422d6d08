#pragma once
// The character file's header and section walk: where each known section's
// data lies, once the framing, counts, flags and per-point lengths check out.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "character/format.hpp"

namespace character::format::detail {

struct Header {
  std::uint16_t flags = 0;
  std::uint32_t points = 0;
  std::uint16_t bones = 0;
  std::uint16_t shapes = 0;
  Vec3 min, max;
};

struct Sections {
  Header header;
  std::span<const std::byte> skel, posn, norm, skin;
  std::optional<std::span<const std::byte>> attr, shap, meta;
};

// The tag of a four-letter text.
inline Tag tag_of(std::string_view text) {
  return {std::uint8_t(text[0]), std::uint8_t(text[1]), std::uint8_t(text[2]), std::uint8_t(text[3])};
}

// Steps up to the per-point lengths, in the reader's order.
std::expected<Sections, FormatError> read_sections(std::span<const std::byte> file);

}  // namespace character::format::detail
