// Keypoints from the pose net's heads: the centre cell (centre score times the
// stored centre weights), each keypoint's expected place regressed from it,
// the heatmap cell that is strongest for its distance from there
// (strongest.hpp), refined by the offsets. Ties go to the lower cell; NaN
// never wins.
#include <limits>

#include "../avx512.hpp"
#include "base/panic.hpp"
#include "strongest.hpp"
#include "tinynet/kernels/isa.hpp"
#include "tinynet/nets/movenet.hpp"

namespace tinynet::nets::movenet {
namespace {

constexpr float kCellToFraction = 0.0208282470703125f;  // 1365 / 65536

std::size_t stride_of(std::span<const float> head) {
  const std::size_t stride = head.size() / kCells;
  if (stride == 0) base::panic("chunk size must be non-zero");
  return stride;
}

// A bounds-checked read: an index past the head is an internal error.
float at(std::span<const float> head, std::size_t i) {
  if (i >= head.size()) base::panic("head index out of range");
  return head[i];
}

float sigmoid(float v) { return kernels::activate(kernels::Act::Sigmoid, v); }

// The first index with the strictly largest score.
template <typename Score>
std::size_t first_best(std::size_t count, Score score) {
  float best = -std::numeric_limits<float>::infinity();
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float s = score(i);
    if (s > best) {
      best = s;
      at = i;
    }
  }
  return at;
}

}  // namespace

Keypoints decode(std::span<const float> centre, std::span<const float> heatmaps, std::span<const float> offsets,
                 std::span<const float> regression, std::span<const float> center_w, std::span<float> heat) {
  const std::size_t centre_stride = stride_of(centre);
  const std::size_t heat_stride = stride_of(heatmaps);
  const std::size_t offset_stride = stride_of(offsets);
  const std::size_t regression_stride = stride_of(regression);
  if (heat.size() != kCells * kKeypoints) base::panic("heat buffer is not 48 x 48 x 17");

  const std::size_t a =
      first_best(center_w.size(), [&](std::size_t i) { return sigmoid(at(centre, i * centre_stride)) * center_w[i]; });
  const auto cy = static_cast<float>(a / kGrid);
  const auto cx = static_cast<float>(a % kGrid);

  for (std::size_t p = 0; p < kCells; ++p)
    for (std::size_t k = 0; k < kKeypoints; ++k) heat[p * kKeypoints + k] = sigmoid(at(heatmaps, p * heat_stride + k));

  const auto search = kernels::runs_avx512()                            ? avx512::strongest_cell
                      : kernels::Isa::detect() == kernels::Isa::Avx2 ? avx2::strongest_cell
                                                                       : strongest_cell;
  Keypoints keypoints;
  for (std::size_t k = 0; k < kKeypoints; ++k) {
    const float ry = at(regression, a * regression_stride + 2 * k) + cy;
    const float rx = at(regression, a * regression_stride + 2 * k + 1) + cx;
    const std::size_t b = search(heat, k, ry, rx);
    keypoints[k] = {(static_cast<float>(b / kGrid) + at(offsets, b * offset_stride + 2 * k)) * kCellToFraction,
                    (static_cast<float>(b % kGrid) + at(offsets, b * offset_stride + 2 * k + 1)) * kCellToFraction,
                    heat[b * kKeypoints + k]};
  }
  return keypoints;
}

}  // namespace tinynet::nets::movenet
