// Both builds of the lens blur: one walk over the plane, with the portable or
// the AVX2 row operations (AVX-512 wide where the processor has it).
#include "base/cpu_features.hpp"
#include "lens_kernel.hpp"

namespace player::blur {

template <unsigned C>
void lens(std::span<std::uint8_t> plane, std::uint32_t width, float radius, LensScratch& scratch) {
  walk_lens<C>(plane, width, radius, kPortableRows, scratch);
}

template <unsigned C>
void lens_avx2(std::span<std::uint8_t> plane, std::uint32_t width, float radius, LensScratch& scratch) {
  // The same bytes either way; the wider rows where the processor has them.
  static const RowOps& rows = base::cpu_features().avx512_vbmi ? kAvx512Rows : kAvx2Rows;
  walk_lens<C>(plane, width, radius, rows, scratch);
}

#define PLAYER_BLUR_LENS_FOR(C)                                                \
  template void lens<C>(std::span<std::uint8_t>, std::uint32_t, float, LensScratch&); \
  template void lens_avx2<C>(std::span<std::uint8_t>, std::uint32_t, float, LensScratch&);
PLAYER_BLUR_LENS_FOR(1)
PLAYER_BLUR_LENS_FOR(2)
PLAYER_BLUR_LENS_FOR(4)
#undef PLAYER_BLUR_LENS_FOR

}  // namespace player::blur
