#pragma once
// Throws a whole camera picture out of focus: the lens blur over every plane
// of a BGRA or NV12 frame, with a radius proportional to the frame height.
#include <cstdint>

#include "base/cpu_features.hpp"
#include "player/blur/lens.hpp"
#include "vcam_core/frame.hpp"

namespace player::blur {

// Which build of the lens blur runs.
enum class LensBuild : std::uint8_t { Portable, Avx2 };

// Avx2 where the processor runs AVX2 (FMA is not needed).
constexpr LensBuild lens_build(const base::CpuFeatures& features) {
  return features.avx2 ? LensBuild::Avx2 : LensBuild::Portable;
}

// Blurs the frame's bytes in place; amount 0 to 128 (below acts as 0, above
// as 128) gives radius amount x height / 46080, so one amount looks the same
// at every resolution. BGRA: all four channels. NV12: the luma plane, and the
// chroma plane at half the radius; an NV12 frame with fewer than
// width x height bytes is left alone. Rows come from the byte count, not the
// height. Picks the build from the process's CPU features before each plane.
// Works in `scratch`, which a caller blurring frame after frame keeps.
void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount, LensScratch& scratch);
// The same with the build given, for tests and benchmarks.
void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount, LensBuild build, LensScratch& scratch);

}  // namespace player::blur
