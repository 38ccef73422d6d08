/*
 * Blurs a decoded frame in place, as one interleaved plane for BGRA or else as luma followed by
 * chroma, with one kernel build and one scratch shared by the planes.
 */
#include <algorithm>

#include "player/blur/blur.hpp"
#include "player/blur/lens.hpp"

namespace player::blur {

namespace {

template <unsigned C>
void lens_plane(LensBuild build, std::span<std::uint8_t> plane, std::uint32_t width, float radius,
                LensScratch& scratch) {
  if (build == LensBuild::Avx2)
    lens_avx2<C>(plane, width, radius, scratch);
  else
    lens<C>(plane, width, radius, scratch);
}

}  // namespace

void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount, LensScratch& scratch) {
  blur_whole(frame, amount, lens_build(base::cpu_features()), scratch);
}

void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount, LensBuild build, LensScratch& scratch) {
  // The radius scales with the frame's height: an amount of 128 gives 3 pixels at 1,080 rows, and
  // 0 or less leaves the frame as it is.
  const float radius = static_cast<float>(std::clamp(amount, 0, 128)) * static_cast<float>(frame.height) / 46080.0f;
  if (!(radius > 0.0f)) return;
  std::span<std::uint8_t> bytes(frame.data);
  if (frame.is_bgra()) {
    lens_plane<4>(build, bytes, frame.width, radius, scratch);
    return;
  }
  const std::size_t luma = std::size_t{frame.width} * frame.height;
  if (bytes.size() < luma) return;  // no whole luma plane: nothing to blur
  // Each plane passes the kernel's size guard on its own.
  lens_plane<1>(build, bytes.first(luma), frame.width, radius, scratch);
  // Chroma is walked as interleaved pairs at half the width, so half the radius spans the same
  // picture distance.
  lens_plane<2>(build, bytes.subspan(luma), frame.width / 2, radius * 0.5f, scratch);
}

}  // namespace player::blur
