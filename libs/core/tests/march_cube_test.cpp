// The puzzle cube: where turns put the cubies, their orientation codes, and
// sequences that must give back the solved cube.
#include "core/march_cube.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using core::march_motion::Cube;
using core::march_motion::Move;
using core::march_motion::Orientation;

using State = std::pair<std::vector<std::uint16_t>, std::vector<Orientation>>;

// Copies both sequences into vectors, which compare by value with == and keep their contents after
// the cube is gone.
State state(const Cube& cube) {
  return {{cube.pieces().begin(), cube.pieces().end()}, {cube.orient().begin(), cube.orient().end()}};
}

// The moves are parsed for the same size as the cube, since layer numbers depend on it: R is layer
// 2 on a cube of three and 3 on a cube of four. A bad sequence fails the expectation and then
// plays nothing.
Cube turned(std::uint8_t size, const std::string& moves) {
  Cube cube(size);
  const auto parsed = core::march_motion::parse_moves(moves, size);
  EXPECT_TRUE(parsed) << moves;
  for (const Move& move : parsed.value_or(std::vector<Move>{})) cube.apply(move);
  return cube;
}

TEST(MarchCube, SequencesThatUndoThemselvesGiveTheSolvedCube) {
  for (const std::string moves : {"R R'", "R R R R", "U2 U2", "2Fw 2Fw'", "x y z z' y' x'", "L D B B' D' L'",
                                  "R U R' U' U R U' R'"}) {
    EXPECT_EQ(state(turned(4, moves)), state(Cube(4))) << moves;
    // The first token alone must change the cube; otherwise an apply that did nothing would pass
    // the check above.
    EXPECT_NE(state(turned(4, moves.substr(0, moves.find(' ')))), state(Cube(4))) << moves;
  }
  EXPECT_EQ(state(turned(3, "R2")), state(turned(3, "R R")));
  // Quarter turns count modulo four: three of -1 make -3, which is the same as +1.
  EXPECT_EQ(state(turned(3, "R'")), state(turned(3, "R R R")));
}

TEST(MarchCube, ANewCubeCodesEachPositionAsItsOwnHomeUnturned) {
  const Cube cube(3);
  // The code is the home number times 36 plus a part for the orientation, 9 when unturned:
  // position 2 gives 81. These whole numbers are exact in a float, so plain equality holds.
  for (std::size_t p = 0; p < 27; ++p) EXPECT_EQ(cube.code(p), static_cast<float>(36 * p + 9)) << p;
}

TEST(MarchCube, AQuarterTurnAboutZMovesAndTurnsTheCubie) {
  const Cube cube = turned(2, "z'");
  // Positions run along x first, then y, then z. Piece 1 starts at (0.5, -0.5, -0.5), and a
  // quarter turn from x towards y takes it to (0.5, 0.5, -0.5), which is position 3. Its code
  // becomes 36 * 1 + 18, the 18 being the turned orientation.
  EXPECT_EQ(cube.pieces()[3], 1);
  EXPECT_EQ(cube.code(3), 54.0f);
  const auto located = cube.locate(1, {1, 0, 0});
  EXPECT_EQ(located.position, (std::array<float, 3>{0.5f, 0.5f, -0.5f}));
  EXPECT_EQ(located.direction, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));

  // A single layer: the far one stays where it was.
  const Cube front = turned(2, "B");
  // B turns the low z layer, positions 0 to 3 on a cube of two, so 4 to 7 must keep their unturned
  // codes.
  for (std::size_t p = 4; p < 8; ++p) EXPECT_EQ(front.code(p), static_cast<float>(36 * p + 9)) << p;
  EXPECT_NE(front.code(0), 9.0f);
}

TEST(MarchCube, IgnoresMovesWithoutAnAxisOrATurn) {
  Cube cube(3);
  cube.apply({.axis = 3, .lo = 0, .hi = 2, .turn = 1});
  cube.apply({.axis = 0, .lo = 0, .hi = 2, .turn = 0});
  cube.apply({.axis = 1, .lo = 0, .hi = 2, .turn = 4});
  EXPECT_EQ(state(cube), state(Cube(3)));
}

TEST(MarchCube, SizeIsHeldToOneToEight) {
  struct Row {
    std::uint8_t asked;
    std::uint8_t size;
  };
  for (const Row& row : {Row{0, 1}, Row{1, 1}, Row{5, 5}, Row{8, 8}, Row{9, 8}, Row{255, 8}}) {
    const Cube cube(row.asked);
    EXPECT_EQ(cube.size(), row.size) << int{row.asked};
    EXPECT_EQ(cube.pieces().size(), std::size_t{row.size} * row.size * row.size);
  }
  // A half rounds up here, where rounding to even would give 4. NaN has to be caught before the
  // conversion, because casting it to an integer is undefined.
  EXPECT_EQ(core::march_motion::cube_size(4.5f), 5);
  EXPECT_EQ(core::march_motion::cube_size(0.4f), 1);
  EXPECT_EQ(core::march_motion::cube_size(std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(core::march_motion::cube_size(1e9f), 8);
}

// Every piece is somewhere exactly once and every orientation is a signed
// permutation matrix, whatever the turns.
TEST(MarchCube, RandomTurnsKeepPiecesAndOrientationsWhole) {
  // The fixed seed gives the same turns on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const std::uint8_t size : {1, 2, 3, 5, 8}) {
    Cube cube(size);
    for (int i = 0; i < 300; ++i) {
      const auto lo = static_cast<std::uint8_t>(random() % size);
      // Keeps lo <= hi < size: with size 5 and lo 3 the remainder is 0 or 1, so hi is 3 or 4.
      const auto hi = static_cast<std::uint8_t>(lo + random() % (size - lo));
      // The turn runs from -2 to 2, zero included. The remainder becomes an int before the
      // subtraction, since an unsigned one would wrap below zero.
      cube.apply({.axis = static_cast<std::uint8_t>(random() % 3), .lo = lo, .hi = hi,
                  .turn = static_cast<std::int8_t>(static_cast<int>(random() % 5) - 2)});
    }
    std::vector<int> seen(cube.pieces().size());
    // at() throws for a home outside the cube, so a bad number fails the test instead of writing
    // past the counters.
    for (const std::uint16_t home : cube.pieces()) ++seen.at(home);
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1)) << int{size};
    for (const Orientation& m : cube.orient()) {
      // Entries of at most 1 in size, whose absolute values add up to 1 along each row and column,
      // leave exactly one 1 or -1 in each.
      for (int line = 0; line < 3; ++line) {
        int row_ones = 0;
        int column_ones = 0;
        for (int k = 0; k < 3; ++k) {
          ASSERT_LE(std::abs(m[line * 3 + k]), 1);
          row_ones += std::abs(m[line * 3 + k]);
          column_ones += std::abs(m[k * 3 + line]);
        }
        ASSERT_EQ(row_ones, 1);
        ASSERT_EQ(column_ones, 1);
      }
    }
  }
}

}  // namespace
