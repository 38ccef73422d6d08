#pragma once
// Our own readers of the few font tables the font index and the word layout
// need. Each checks its header and records against the table's length; a
// table that fails is rejected as a whole.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "render_text/font_index.hpp"

namespace render_text::font {

using Bytes = std::span<const unsigned char>;

// The family of a `name` table for one name ID (16, then 1, by the caller);
// none when the table is rejected or no record decodes.
std::optional<std::string> family_name(Bytes name_table, std::uint16_t name_id);

struct Os2Style {
  std::uint16_t weight = 400;
  bool italic = false;
};
std::optional<Os2Style> os2_style(Bytes os2_table);

// sCapHeight, when the table's version is 2 or more and it holds 90 bytes.
std::optional<std::int16_t> os2_cap_height(Bytes os2_table);

// The first `wght` axis of an `fvar` table, ordered min <= default <= max.
std::optional<WeightAxis> fvar_weight_axis(Bytes fvar_table);

// The pair value of the first horizontal subtable (formats 0, 2, 3, in table
// order) that has one; version 0 and version 1 table headers.
std::optional<std::int16_t> kern_pair(Bytes kern_table, std::uint16_t left, std::uint16_t right);

}  // namespace render_text::font
