#pragma once
// The search at the heart of decoding a keypoint: the heatmap cell whose heat
// over its distance from the keypoint's regressed place is strictly the
// largest, the first such (ties go to the lower cell, NaN never wins, and
// cell 0 when nothing beats minus infinity). Every form computes each score with
// the same correctly rounded operations, so they pick the same cell.
#include <cstddef>
#include <span>

namespace tinynet::nets::movenet {

// heat holds kCells cells of kKeypoints values; keypoint k's is at cell x
// kKeypoints + k. (ry, rx) is the regressed place in cells.
std::size_t strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx);
// Eight cells at a time, where Isa::detect() says Avx2.
namespace avx2 {
std::size_t strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx);
}  // namespace avx2
// Sixteen cells at a time, where the processor has AVX-512.
namespace avx512 {
std::size_t strongest_cell(std::span<const float> heat, std::size_t k, float ry, float rx);
}  // namespace avx512

}  // namespace tinynet::nets::movenet
