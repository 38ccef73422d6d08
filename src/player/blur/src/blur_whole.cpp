#include <algorithm>

#include "player/blur/blur.hpp"
#include "player/blur/lens.hpp"

namespace player::blur {

namespace {

template <unsigned C>
void lens_plane(LensBuild build, std::span<std::uint8_t> plane, std::uint32_t width, float radius) {
  if (build == LensBuild::Avx2)
    lens_avx2<C>(plane, width, radius);
  else
    lens<C>(plane, width, radius);
}

}  // namespace

void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount) {
  blur_whole(frame, amount, lens_build(base::cpu_features()));
}

void blur_whole(vcam_core::DecodedFrame& frame, std::int32_t amount, LensBuild build) {
  const float radius = static_cast<float>(std::clamp(amount, 0, 128)) * static_cast<float>(frame.height) / 46080.0f;
  if (!(radius > 0.0f)) return;
  std::span<std::uint8_t> bytes(frame.data);
  if (frame.is_bgra()) {
    lens_plane<4>(build, bytes, frame.width, radius);
    return;
  }
  const std::size_t luma = std::size_t{frame.width} * frame.height;
  if (bytes.size() < luma) return;  // no whole luma plane: nothing to blur
  // Each plane passes the kernel's size guard on its own.
  lens_plane<1>(build, bytes.first(luma), frame.width, radius);
  lens_plane<2>(build, bytes.subspan(luma), frame.width / 2, radius * 0.5f);
}

}  // namespace player::blur
