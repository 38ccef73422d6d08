/*
 * Keeps a cube of up to 8 layers a side as two arrays indexed by position x + n * (y + n * z): the
 * home index of the piece now there, and the rotation that piece has gathered. `apply` turns
 * layers by moving entries in both arrays together, `code` packs one position into a float, and
 * `locate` goes the other way, from a home index to where that piece now sits and faces.
 */
#include "core/march_cube.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numeric.hpp"

namespace core::march_motion {
namespace {

constexpr int kLargest = 8;
constexpr Orientation kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// The right-handed quarter turns about x, y and z.
constexpr std::array<Orientation, 3> kQuarter{{
    {1, 0, 0, 0, 0, -1, 0, 1, 0},
    {0, 0, 1, 0, 1, 0, -1, 0, 0},
    {0, -1, 0, 1, 0, 0, 0, 0, 1},
}};

constexpr Orientation times(const Orientation& a, const Orientation& b) {
  Orientation out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      int sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[r * 3 + k] * b[k * 3 + c];
      out[r * 3 + c] = static_cast<std::int8_t>(sum);
    }
  return out;
}

constexpr std::array<int, 3> times(const Orientation& m, const std::array<int, 3>& v) {
  std::array<int, 3> out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
  return out;
}

// 2 * the row of the column's non-zero entry, + 1 when it is positive.
int column_code(const Orientation& m, int column) {
  for (int r = 0; r < 3; ++r)
    if (const int v = m[r * 3 + column]; v != 0) return 2 * r + (v > 0 ? 1 : 0);
  return 0;
}

}  // namespace

std::uint8_t cube_size(float grid) {
  // fmax passes over a NaN, so it counts as the smallest size.
  return base::saturate_cast<std::uint8_t>(std::fmin(std::fmax(std::round(grid), 1.0f), static_cast<float>(kLargest)));
}

Cube::Cube(std::uint8_t size) : size_(static_cast<std::uint8_t>(std::clamp<int>(size, 1, kLargest))) {
  const std::size_t count = std::size_t{size_} * size_ * size_;
  pieces_.resize(count);
  for (std::size_t p = 0; p < count; ++p) pieces_[p] = static_cast<std::uint16_t>(p);
  orient_.assign(count, kIdentity);
  spare_pieces_.resize(count);
  spare_orient_.resize(count);
}

void Cube::apply(const Move& move) {
  // Brings the turn into 0..3 right-handed quarters, so -1 becomes 3 and a multiple of 4 does
  // nothing.
  const int quarters = ((move.turn % 4) + 4) % 4;
  if (move.axis > 2 || quarters == 0) return;
  Orientation turn = kIdentity;
  for (int i = 0; i < quarters; ++i) turn = times(kQuarter[move.axis], turn);

  const int n = size_;
  std::size_t p = 0;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x, ++p) {
        const std::array<int, 3> at{x, y, z};
        if (at[move.axis] < move.lo || at[move.axis] > move.hi) {
          spare_pieces_[p] = pieces_[p];
          spare_orient_[p] = orient_[p];
          continue;
        }
        // Doubled centred coordinates stay whole numbers for even sizes too. With n = 3, one
        // quarter about z takes (2, 0, 2), centred (2, -2, 2), to centred (2, 2, 2), which is
        // position (2, 2, 2).
        const auto c = times(turn, std::array<int, 3>{2 * x - (n - 1), 2 * y - (n - 1), 2 * z - (n - 1)});
        auto coordinate = [n](int centred) { return (centred + n - 1) / 2; };
        const auto to = static_cast<std::size_t>(coordinate(c[0]) + n * (coordinate(c[1]) + n * coordinate(c[2])));
        spare_pieces_[to] = pieces_[p];
        spare_orient_[to] = times(turn, orient_[p]);
      }
  // A turn maps its layers onto themselves, so the loop has written each spare entry once and no
  // stale one is swapped in.
  std::swap(pieces_, spare_pieces_);
  std::swap(orient_, spare_orient_);
}

float Cube::code(std::size_t position) const {
  const Orientation& m = orient_[position];
  // Two columns fix a rotation, as the third is their cross product. Piece 0 unturned gives 6 * 1
  // + 3 = 9, and codes stay below 36 * 512 = 18432, which a float holds exactly.
  return static_cast<float>(36 * int{pieces_[position]} + 6 * column_code(m, 0) + column_code(m, 1));
}

Located Cube::locate(std::uint16_t home, std::array<int, 3> direction) const {
  const auto found = std::find(pieces_.begin(), pieces_.end(), home);
  // A home index that no piece has falls back to position 0.
  const auto p = found == pieces_.end() ? std::size_t{0} : static_cast<std::size_t>(found - pieces_.begin());
  const int n = size_;
  const int x = static_cast<int>(p) % n;
  const int y = static_cast<int>(p) / n % n;
  const int z = static_cast<int>(p) / (n * n);
  const float centre = static_cast<float>(n - 1) / 2.0f;
  const auto turned = times(orient_[p], direction);
  return {{static_cast<float>(x) - centre, static_cast<float>(y) - centre, static_cast<float>(z) - centre},
          {static_cast<float>(turned[0]), static_cast<float>(turned[1]), static_cast<float>(turned[2])}};
}

}  // namespace core::march_motion
