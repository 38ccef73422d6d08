#include <turbojpeg.h>

#include <memory>

#include "formats.hpp"

namespace player::pictures {
namespace {

// Larger sides are refused whatever the pixel budget.
constexpr int kMaxJpegSide = 16'384;

struct Closer {
  void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

std::optional<Rgba> decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  const std::unique_ptr<void, Closer> tj(tjInitDecompress());
  if (!tj) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0)
    return std::nullopt;
  if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide) return std::nullopt;
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  if (!size_allowed(w, h, max_pixels)) return std::nullopt;
  Rgba out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  // Progressive files with thousands of scans would otherwise cost minutes.
  if (tjDecompress2(tj.get(), bytes.data(), bytes.size(), out.pixels.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_LIMITSCANS) != 0)
    return std::nullopt;
  return out;
}

}  // namespace player::pictures
