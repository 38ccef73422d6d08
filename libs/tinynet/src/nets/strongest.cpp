/*
 * Scores each heatmap cell as heat over distance plus a floor and returns the first cell with the
 * largest score, in a portable, an eight-lane and a sixteen-lane form. decode picks one form and
 * calls it once per keypoint. All three read the same table of cell places and must keep the same
 * arithmetic and tie rule, so a change to one belongs in the others. They need heat to hold kCells
 * x kKeypoints values and k to be below kKeypoints, which decode ensures.
 */
#include "strongest.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "../avx2.hpp"
#include "../avx512.hpp"
#include "tinynet/nets/movenet.hpp"

namespace tinynet::nets::movenet {
namespace {

// Keeps the divisor above zero when a cell lies exactly on the regressed place, and limits how
// much nearness counts: heat 0.9 at distance 0 scores about 0.50, heat 1.0 at distance 3 about
// 0.21.
constexpr float kDistanceFloor = 1.7998046875f;  // 1843 / 1024

// The cells' rows and columns as floats, for sixteen cells a load.
struct Places {
  float row[kCells]{}, col[kCells]{};
  // Runs at compile time. Cells go row by row, so with a grid of 48, cell 50 is row 1, column 2.
  constexpr Places() {
    for (std::size_t p = 0; p < kCells; ++p) {
      row[p] = static_cast<float>(p / kGrid);
      col[p] = static_cast<float>(p % kGrid);
    }
  }
};
constexpr Places kPlaces;

}  // namespace

std::size_t strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx) {
  float best = -std::numeric_limits<float>::infinity();
  std::size_t at = 0;
  for (std::size_t p = 0; p < kCells; ++p) {
    const float py = kPlaces.row[p], px = kPlaces.col[p];
    const float s = heat[p * kKeypoints + k] / (std::sqrt((px - rx) * (px - rx) + (py - ry) * (py - ry)) + kDistanceFloor);
    // Strictly greater keeps the lower cell on a tie, and is false for a NaN score.
    if (s > best) {
      best = s;
      at = p;
    }
  }
  return at;
}

// Each lane keeps its own first strictly best cell; the first of the lanes
// holding the largest of those is the first best cell overall.
TINYNET_AVX2 std::size_t avx2::strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx) {
  static_assert(kCells % 8 == 0);
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  const __m256 vry = _mm256_set1_ps(ry), vrx = _mm256_set1_ps(rx), floor = _mm256_set1_ps(kDistanceFloor);
  // One keypoint's values lie kKeypoints floats apart, so the lanes read at offsets 0, 17, 34 and
  // on to 119 from the first cell's value.
  const __m256i strides = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                             _mm256_set1_epi32(static_cast<int>(kKeypoints)));
  __m256 best = _mm256_set1_ps(kNone);
  __m256i at = _mm256_setzero_si256();
  __m256i cell = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (std::size_t p = 0; p < kCells; p += 8) {
    const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(kPlaces.row + p), vry);
    const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(kPlaces.col + p), vrx);
    // Multiply and add stay separate to round as the portable loop does; a fused form rounds once
    // and could tip a near tie to another cell.
    const __m256 distance = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
    const __m256 h = _mm256_i32gather_ps(heat.data() + p * kKeypoints + k, strides, 4);
    const __m256 s = _mm256_div_ps(h, _mm256_add_ps(distance, floor));
    const __m256 better = _mm256_cmp_ps(s, best, _CMP_GT_OQ);  // false for NaN
    best = _mm256_blendv_ps(best, s, better);
    // The blend copies whole 32-bit lanes, so the casts carry the cell numbers through without
    // changing their bits.
    at = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(at), _mm256_castsi256_ps(cell), better));
    cell = _mm256_add_epi32(cell, _mm256_set1_epi32(8));
  }
  alignas(32) float lane_best[8];
  alignas(32) std::uint32_t lane_at[8];
  _mm256_store_ps(lane_best, best);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lane_at), at);
  const float top = *std::max_element(lane_best, lane_best + 8);
  // No lane found a score above minus infinity, so the answer is cell 0, as in the portable loop.
  // Past this point, lanes that never improved cannot equal top.
  if (!(top > kNone)) return 0;
  std::uint32_t first = kCells;
  // Lane order is not cell order: if cells 10 and 17 tie, they sit in lanes 2 and 1, and only the
  // minimum of the cell numbers gives 10.
  for (std::size_t q = 0; q < 8; ++q)
    if (lane_best[q] == top) first = std::min(first, lane_at[q]);
  return first;
}

// Each lane keeps its own first strictly best cell; the first of the lanes
// holding the largest of those is the first best cell overall.
TINYNET_AVX512 std::size_t avx512::strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx) {
  static_assert(kCells % 16 == 0);
  const __m512 vry = _mm512_set1_ps(ry), vrx = _mm512_set1_ps(rx), floor = _mm512_set1_ps(kDistanceFloor);
  const __m512i strides = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                             _mm512_set1_epi32(static_cast<int>(kKeypoints)));
  __m512 best = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
  __m512i at = _mm512_setzero_si512();
  __m512i cell = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (std::size_t p = 0; p < kCells; p += 16) {
    const __m512 dy = _mm512_sub_ps(_mm512_loadu_ps(kPlaces.row + p), vry);
    const __m512 dx = _mm512_sub_ps(_mm512_loadu_ps(kPlaces.col + p), vrx);
    const __m512 distance = _mm512_sqrt_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy)));
    // This gather takes the indices before the base pointer, the reverse of the eight-lane one;
    // the 4 is the size of a float in bytes.
    const __m512 h = _mm512_i32gather_ps(strides, heat.data() + p * kKeypoints + k, 4);
    const __m512 s = _mm512_div_ps(h, _mm512_add_ps(distance, floor));
    const __mmask16 better = _mm512_cmp_ps_mask(s, best, _CMP_GT_OQ);  // false for NaN
    best = _mm512_mask_mov_ps(best, better, s);
    at = _mm512_mask_mov_epi32(at, better, cell);
    cell = _mm512_add_epi32(cell, _mm512_set1_epi32(16));
  }
  const float top = _mm512_reduce_max_ps(best);
  if (!(top > -std::numeric_limits<float>::infinity())) return 0;
  const __mmask16 holders = _mm512_cmp_ps_mask(best, _mm512_set1_ps(top), _CMP_EQ_OQ);
  // Lanes outside the mask do not take part in the minimum, so the result is the lowest cell among
  // those holding top.
  return static_cast<std::size_t>(_mm512_mask_reduce_min_epu32(holders, at));
}

}  // namespace tinynet::nets::movenet
