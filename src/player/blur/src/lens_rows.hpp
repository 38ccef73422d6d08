#pragma once
// The inner loops of the lens blur over one row of a column tile, n samples
// long. The portable forms serve the portable build and the tails of the
// AVX2 forms; both compute the same integers.
#include <array>
#include <cstddef>
#include <cstdint>

namespace player::blur {

// Up to 2 x 8 + 1 rows of box sums make one disc sum.
inline constexpr std::size_t kMaxDiscRows = 2 * 8 + 1;
using DiscRows = std::array<const std::uint16_t*, kMaxDiscRows>;

// The rows of box sums that make one disc's sums, and the disc's reciprocal.
struct Disc {
  DiscRows rows;
  std::size_t count;
  std::uint32_t reciprocal;
};

struct RowOps {
  // out[i] = in[i], widened to 16 bits.
  void (*widen)(std::uint16_t* out, const std::uint8_t* in, std::size_t n);
  // out[h][i] for h = 0 to r: the box sums of half-width h around centre[i],
  // whose neighbouring samples of one channel lie `step` apart. Each is the
  // previous one plus one sample on each side.
  void (*box_sums)(std::uint16_t* const* out, const std::uint16_t* centre, std::size_t step, std::uint32_t r,
                   std::size_t n);
  // The output bytes of one row: the inner disc's average, blended towards the
  // outer disc's by frac / 256 when frac > 0. `scratch` holds 2n values.
  void (*output)(std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac,
                 std::uint16_t* scratch, std::size_t n);
};

extern const RowOps kPortableRows;
extern const RowOps kAvx2Rows;
// The AVX2 rows' integers sixteen samples wider, where the processor has
// AVX-512 BW.
extern const RowOps kAvx512Rows;

}  // namespace player::blur
