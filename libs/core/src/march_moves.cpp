/*
 * Turns cube notation such as R, 2Lw' or x2 into `Move` values for a cube of a given size.
 * `parse_moves` splits the text at spaces and hands each token to `parse_move`, which reads an
 * optional depth, a face letter, an optional w and a suffix. The first bad token fails the whole
 * text.
 */
#include "core/march_moves.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace core::march_motion {
namespace {

struct Face {
  char letter;
  std::uint8_t axis;
  bool low_side;    // L, D, B count their layers from the negative side and turn the other way
  bool whole_cube;  // x, y, z
};

constexpr std::array<Face, 9> kFaces{{
    {'L', 0, true, false},
    {'R', 0, false, false},
    {'D', 1, true, false},
    {'U', 1, false, false},
    {'B', 2, true, false},
    {'F', 2, false, false},
    {'x', 0, false, true},
    {'y', 1, false, true},
    {'z', 2, false, true},
}};

std::unexpected<std::string> malformed(std::string_view token) {
  return std::unexpected(
      fmt::format("move {}: expected [depth]face[w]['|2], face one of U D L R F B, or x y z", token));
}

// The turn a suffix asks for, 0 for a suffix that is none of the four.
int suffix_turn(std::string_view suffix) {
  if (suffix.empty()) return 1;
  if (suffix == "'") return -1;
  // A half turn ends in the same place either way, so both spellings give 2.
  if (suffix == "2" || suffix == "2'") return 2;
  return 0;
}

}  // namespace

std::expected<Move, std::string> parse_move(std::string_view token, std::uint8_t size) {
  std::size_t i = 0;
  unsigned digits = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    digits = digits * 10 + static_cast<unsigned>(token[i] - '0');
    // Checked at each digit, so a long number cannot overflow `digits`.
    if (digits > 255) return malformed(token);
  }
  const bool has_depth = i > 0;
  if (i == token.size()) return malformed(token);
  const auto face = std::find_if(kFaces.begin(), kFaces.end(), [&](const Face& f) { return f.letter == token[i]; });
  if (face == kFaces.end()) return malformed(token);
  ++i;
  const bool wide = i < token.size() && token[i] == 'w';
  if (wide) ++i;
  const int turn = suffix_turn(token.substr(i));
  // Characters left over after a suffix make it match none of the four, so they are refused here
  // too.
  if (turn == 0 || (face->whole_cube && (has_depth || wide))) return malformed(token);

  const int layers = std::max<int>(size, 1);
  Move move{.axis = face->axis, .lo = 0, .hi = 0, .turn = 2};
  // Positive is right-handed about the axis: with no suffix, L gives 1 and R gives -1.
  if (turn != 2) move.turn = static_cast<std::int8_t>(face->low_side ? turn : -turn);
  if (face->whole_cube) {
    move.hi = static_cast<std::uint8_t>(layers - 1);
    return move;
  }
  const unsigned depth = has_depth ? digits : (wide ? 2 : 1);
  // A written depth of 0 is refused, and so is any face move when `size` is 0.
  if (depth < 1 || depth > size)
    return std::unexpected(fmt::format("move {}: depth {} is outside 1..{}", token, depth, size));
  const int d = static_cast<int>(depth);
  // On size 4, 2L takes layer 1 and 2Lw layers 0..1; 2R takes layer 2 and 2Rw layers 2..3.
  if (face->low_side) {
    move.lo = static_cast<std::uint8_t>(wide ? 0 : d - 1);
    move.hi = static_cast<std::uint8_t>(d - 1);
  } else {
    move.lo = static_cast<std::uint8_t>(layers - d);
    move.hi = static_cast<std::uint8_t>(wide ? layers - 1 : layers - d);
  }
  return move;
}

std::expected<std::vector<Move>, std::string> parse_moves(std::string_view text, std::uint8_t size) {
  std::vector<Move> moves;
  for (const std::string_view token : base::split_unicode_space(text)) {
    auto move = parse_move(token, size);
    if (!move) return std::unexpected(std::move(move.error()));
    moves.push_back(*move);
  }
  return moves;
}

}  // namespace core::march_motion
