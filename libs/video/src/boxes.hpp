#pragma once
// Walking the boxes of a byte range: headers one after the other from its
// start, a 32-bit size and a type; size 1 means a 64-bit size follows the
// type, size 0 that the box reaches the end of the range. The walk stops at
// the first broken header (under 8 bytes left, a size-1 box with under 16,
// a size below its header or past the range); boxes after it are not seen.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace video::mp4 {

using Bytes = std::span<const std::uint8_t>;

// Calls `visit` with the type and payload of each box until it returns false
// or the walk stops.
void for_each_box(Bytes range, const std::function<bool(std::string_view type, Bytes payload)>& visit);

// The payload of the first box of `type` in `range`.
std::optional<Bytes> find_box(Bytes range, std::string_view type);

// The header of one box: its size in bytes (header included; 0 when it
// reaches the end of what follows) and the header's own length.
struct BoxHeader {
  std::uint64_t size = 0;
  std::uint64_t header = 8;
};
// Reads a header from `bytes` (8 or 16 bytes as the size field says); none
// when a size-1 header is cut short or the size is smaller than the header.
std::optional<BoxHeader> box_header(Bytes bytes);

}  // namespace video::mp4
