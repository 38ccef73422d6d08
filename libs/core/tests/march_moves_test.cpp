// The cube's move language: which layers a token turns and which way, and
// the two messages of a bad token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/march_moves.hpp"

namespace {

using core::march_motion::Move;
using core::march_motion::parse_move;
using core::march_motion::parse_moves;

// The message for a token of the wrong shape. A well-formed token whose depth does not fit the
// cube gets the depth message instead.
std::string syntax(const std::string& token) {
  return "move " + token + ": expected [depth]face[w]['|2], face one of U D L R F B, or x y z";
}

TEST(MarchMoves, TokensOnAThreeCube) {
  struct Row {
    std::string token;
    Move want;
  };
  // Layers count from the low end of the axis. R, U and F measure depth from the high end, so `2R`
  // on three layers is layer 1; L, D and B measure from layer 0. An unmarked turn is -1 for the
  // high faces and +1 for the low ones, as they face opposite ways. `w` takes all layers down to
  // the depth, two if none is given. A half turn is 2 with or without the prime.
  const std::vector<Row> rows{
      {"R", {.axis = 0, .lo = 2, .hi = 2, .turn = -1}},
      {"R'", {.axis = 0, .lo = 2, .hi = 2, .turn = 1}},
      {"L", {.axis = 0, .lo = 0, .hi = 0, .turn = 1}},
      {"L'", {.axis = 0, .lo = 0, .hi = 0, .turn = -1}},
      {"2R", {.axis = 0, .lo = 1, .hi = 1, .turn = -1}},
      {"Rw", {.axis = 0, .lo = 1, .hi = 2, .turn = -1}},
      {"3Rw", {.axis = 0, .lo = 0, .hi = 2, .turn = -1}},
      {"2Lw", {.axis = 0, .lo = 0, .hi = 1, .turn = 1}},
      {"U", {.axis = 1, .lo = 2, .hi = 2, .turn = -1}},
      {"D2", {.axis = 1, .lo = 0, .hi = 0, .turn = 2}},
      {"F", {.axis = 2, .lo = 2, .hi = 2, .turn = -1}},
      {"B", {.axis = 2, .lo = 0, .hi = 0, .turn = 1}},
      {"x", {.axis = 0, .lo = 0, .hi = 2, .turn = -1}},
      {"y'", {.axis = 1, .lo = 0, .hi = 2, .turn = 1}},
      {"z2", {.axis = 2, .lo = 0, .hi = 2, .turn = 2}},
      {"R2'", {.axis = 0, .lo = 2, .hi = 2, .turn = 2}},
      {"03R", {.axis = 0, .lo = 0, .hi = 0, .turn = -1}},
  };
  for (const Row& row : rows) {
    const auto move = parse_move(row.token, 3);
    ASSERT_TRUE(move) << row.token << ": " << move.error();
    EXPECT_EQ(*move, row.want) << row.token;
  }
}

TEST(MarchMoves, PacksItsFourBytesLowByteFirst) {
  const auto right = parse_move("R", 3);
  ASSERT_TRUE(right);
  // Axis is the lowest byte, then lo, hi and turn. R on a cube of three has turn -1, which as a
  // byte is FF at the top.
  EXPECT_EQ(core::march_motion::packed(*right), 0xFF020200u);
  EXPECT_EQ(core::march_motion::packed({.axis = 1, .lo = 0, .hi = 7, .turn = 2}), 0x02070001u);
}

TEST(MarchMoves, BadTokensNameThemselves) {
  struct Row {
    std::string token;
    int size;
    std::string error;
  };
  // `Rw` names no depth, yet fails on a cube of one because the wide turn implies 2. Whole-cube
  // turns take neither a depth nor `w`, and `300R` gets the syntax message, not the depth one.
  const std::vector<Row> rows{
      {"4R", 3, "move 4R: depth 4 is outside 1..3"},
      {"0R", 3, "move 0R: depth 0 is outside 1..3"},
      {"Rw", 1, "move Rw: depth 2 is outside 1..1"},
      {"2x", 3, syntax("2x")},
      {"xw", 3, syntax("xw")},
      {"Q", 3, syntax("Q")},
      {"r", 3, syntax("r")},
      {"R''", 3, syntax("R''")},
      {"R3", 3, syntax("R3")},
      {"12", 3, syntax("12")},
      {"300R", 8, syntax("300R")},
      {"Rww", 3, syntax("Rww")},
  };
  for (const Row& row : rows) {
    const auto move = parse_move(row.token, static_cast<std::uint8_t>(row.size));
    ASSERT_FALSE(move) << row.token;
    EXPECT_EQ(move.error(), row.error);
  }
}

TEST(MarchMoves, ASequenceSplitsAtUnicodeWhiteSpaceAndStopsAtTheFirstBadToken) {
  const auto moves = parse_moves(" R\tU'\u00a02Fw\u3000x2\n", 3);
  ASSERT_TRUE(moves) << moves.error();
  EXPECT_EQ(*moves, (std::vector<Move>{{.axis = 0, .lo = 2, .hi = 2, .turn = -1},
                                       {.axis = 1, .lo = 2, .hi = 2, .turn = 1},
                                       {.axis = 2, .lo = 1, .hi = 2, .turn = -1},
                                       {.axis = 0, .lo = 0, .hi = 2, .turn = 2}}));
  // Empty text is a valid sequence of no moves, not an error.
  EXPECT_EQ(parse_moves("", 3), std::vector<Move>{});
  // Only the first bad token is reported: `4U` ends the parse before `Q` is reached, and the valid
  // `R` before it is not returned.
  EXPECT_EQ(parse_moves("R 4U Q", 3).error(), "move 4U: depth 4 is outside 1..3");
}

}  // namespace
