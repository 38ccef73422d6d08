#include "player/compose/preview.hpp"

#include "player/frame/card.hpp"
#include "player/frame/output.hpp"

namespace player::compose {

void downsample_rgba(std::span<const std::uint8_t> bgra, std::vector<std::uint8_t>& out) {
  if (bgra.size() < frame::kBgraBytes) {
    out.assign(kPreviewBytes, 0);  // not a whole frame: nothing to show
    return;
  }
  downsample_rgba(bgra.data(), frame::kRowBytes, out);
}

void downsample_rgba(const std::uint8_t* bgra, std::size_t stride, std::vector<std::uint8_t>& out) {
  out.resize(kPreviewBytes);
  std::uint8_t* o = out.data();
  for (std::uint32_t r = 0; r < kPreviewHeight; ++r) {
    const std::uint8_t* row = bgra + std::size_t{4 * r} * stride;
    for (std::uint32_t c = 0; c < kPreviewWidth; ++c, o += 4) {
      const std::uint8_t* p = row + std::size_t{4 * c} * 4;
      o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 255;
    }
  }
}

const std::vector<std::uint8_t>& standby_preview() {
  static const std::vector<std::uint8_t> preview = [] {
    std::vector<std::uint8_t> out;
    downsample_rgba(frame::standby_card().data, out);
    return out;
  }();
  return preview;
}

}  // namespace player::compose
