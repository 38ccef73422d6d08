/*
 * Decodes a JPEG to packed RGBA through TurboJPEG, reading the header first so that both size
 * limits are tested before the pixel buffer is allocated. Size refusals carry their own text;
 * other failures give kNotAPicture.
 */
#include <fmt/format.h>
#include <turbojpeg.h>

#include <memory>

#include "formats.hpp"

namespace player::pictures {
namespace {

// Larger sides are refused whatever the pixel budget.
constexpr int kMaxJpegSide = 16'384;

// Lets unique_ptr free the decompressor on every return path; it is not called for a null handle.
struct Closer {
  void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

Decoded decode_jpeg(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  const auto not_a_picture = std::unexpected(std::string(kNotAPicture));
  const std::unique_ptr<void, Closer> tj(tjInitDecompress());
  if (!tj) return not_a_picture;
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) != 0)
    return not_a_picture;
  if (width <= 0 || height <= 0) return not_a_picture;
  if (width > kMaxJpegSide || height > kMaxJpegSide)
    return std::unexpected(fmt::format("picture {} x {} has a side over {} pixels", width, height, kMaxJpegSide));
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  if (auto refusal = refuse_size(w, h, max_pixels)) return std::unexpected(std::move(*refusal));
  // Four bytes per pixel with no row padding, matching the pitch of 0 passed below, which means
  // packed rows.
  Rgba out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  // Progressive files with thousands of scans would otherwise cost minutes.
  if (tjDecompress2(tj.get(), bytes.data(), bytes.size(), out.pixels.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_LIMITSCANS) != 0)
    return not_a_picture;
  return out;
}

}  // namespace player::pictures
