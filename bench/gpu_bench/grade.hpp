#pragma once
// The benchmark's per-pixel arithmetic on the CPU (shaders/grade.frag on the GPU).
#include <cstdint>
#include <span>

namespace gpu_bench {

struct Grade {
  float contrast = 1.1f, brightness = 0.02f, gamma = 0.9f, saturation = 1.2f;
};

// Fills `out` (width x height RGBA8, tight rows) with the graded gradient.
void grade_cpu(const Grade& grade, std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> out);

}  // namespace gpu_bench
