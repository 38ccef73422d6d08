#pragma once
// The march world's puzzle cube: which cubie sits where and how it is turned.
// A cubie's position number is x + n * (y + n * z) for coordinates 0..n-1.
// A turn writes into spare arrays made with the cube and swaps them in, so
// turning never allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/march_moves.hpp"

namespace core::march_motion {

// A cubie's rotation from its home, a 3 x 3 signed permutation matrix, row-major.
using Orientation = std::array<std::int8_t, 9>;

// Where a cubie now is, centred on the cube, and where one of its directions points.
struct Located {
  std::array<float, 3> position{};
  std::array<float, 3> direction{};
  friend bool operator==(const Located&, const Located&) = default;
};

// The cube's size for a "grid" value: rounded half away from zero and held
// to 1..8 (not a number counts as 1).
std::uint8_t cube_size(float grid);

class Cube {
 public:
  // A solved cube of `size` layers held to 1..8 (0 counts as 1).
  explicit Cube(std::uint8_t size);

  std::uint8_t size() const { return size_; }
  // pieces()[p] is the home position number of the cubie now at position p.
  std::span<const std::uint16_t> pieces() const { return pieces_; }
  std::span<const Orientation> orient() const { return orient_; }

  // Turns the layers `lo`..`hi` about the move's axis; a move with an axis
  // above 2 or a turn of 0 (modulo 4) changes nothing.
  void apply(const Move& move);

  // 36 * (home number of the cubie at `position`) + 6a + b, where a and b
  // say where columns 0 and 1 of its orientation point (2 * row, + 1 when
  // positive). `position` must be below size()³.
  float code(std::size_t position) const;

  // The cubie whose home number is `home` (the one at position 0 if none):
  // its place and `direction` turned by its orientation.
  Located locate(std::uint16_t home, std::array<int, 3> direction) const;

 private:
  std::uint8_t size_;
  std::vector<std::uint16_t> pieces_;
  std::vector<Orientation> orient_;
  std::vector<std::uint16_t> spare_pieces_;
  std::vector<Orientation> spare_orient_;
};

}  // namespace core::march_motion
