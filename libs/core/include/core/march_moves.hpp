#pragma once
// The move language of the march world's cube: layer turns written as
// tokens such as R, U', 2Fw or x2, separated by white space. A drive's
// "moves" are read with it for the cube's size.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace core::march_motion {

// A turn of the layers `lo`..`hi` (0-based from the negative side) about
// one axis. `turn` is 1 for a right-handed quarter turn about the positive
// axis, -1 for the other way, 2 for a half turn.
struct Move {
  std::uint8_t axis = 0;  // 0 x, 1 y, 2 z
  std::uint8_t lo = 0;
  std::uint8_t hi = 0;
  std::int8_t turn = 1;
  friend bool operator==(const Move&, const Move&) = default;
};

// The move as one 32-bit code, a byte each from the low end: axis, lo, hi, turn.
constexpr std::uint32_t packed(const Move& move) {
  return std::uint32_t{move.axis} | std::uint32_t{move.lo} << 8 | std::uint32_t{move.hi} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(move.turn)} << 24;
}

// One token, [depth]face[w]['|2|2'], on a cube of `size` layers: faces L R
// D U B F turn layers, x y z the whole cube (no depth, no w). A depth outside
// 1..size fails with "move {}: depth {} is outside 1..{}", any other
// malformed token with the syntax message naming the token.
std::expected<Move, std::string> parse_move(std::string_view token, std::uint8_t size);

// Every token of `text`, split at Unicode white space; the first bad token's
// message ends the reading.
std::expected<std::vector<Move>, std::string> parse_moves(std::string_view text, std::uint8_t size);

}  // namespace core::march_motion
