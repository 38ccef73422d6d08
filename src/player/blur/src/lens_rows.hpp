#pragma once
// The inner loops of the lens blur over one row of a column tile, n samples
// long. The portable forms serve the portable build and the tails of the
// AVX2 forms; both compute the same integers.
#include <cstddef>
#include <cstdint>

namespace player::blur {

struct RowOps {
  // out[i] = in[i], widened to 16 bits.
  void (*widen)(std::uint16_t* out, const std::uint8_t* in, std::size_t n);
  // out[i] = narrower[i] + left[i] + right[i]: the next wider box sum.
  void (*widen_box)(std::uint16_t* out, const std::uint16_t* narrower, const std::uint16_t* left,
                    const std::uint16_t* right, std::size_t n);
  // out[i] = the sum over j < count of rows[j][i]: one disc sum.
  void (*disc_sum)(std::uint16_t* out, const std::uint16_t* const* rows, std::size_t count, std::size_t n);
  // The output bytes from the inner disc sums a (reciprocal ra) and, when
  // frac > 0, the outer ones b (reciprocal rb).
  void (*output)(std::uint8_t* out, const std::uint16_t* a, std::uint32_t ra, const std::uint16_t* b,
                 std::uint32_t rb, std::uint32_t frac, std::size_t n);
};

extern const RowOps kPortableRows;
extern const RowOps kAvx2Rows;

}  // namespace player::blur
