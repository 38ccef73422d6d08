#include <algorithm>
#include <limits>

#include "formats.hpp"
#include "png_decode/decode.hpp"

namespace player::pictures {
namespace {

// Bounds what libpng holds for any one chunk while it reads, so a file cannot
// make the reader itself take more than the picture does.
constexpr std::size_t kWorkingMemory = 64u << 20;

}  // namespace

Decoded decode_png(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  Rgba out;
  std::optional<std::string> refusal;
  // A side may be as long as the whole pixel budget (a picture of one row);
  // libpng's own side limit stops at 2^31 - 1.
  const auto max_side = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(max_pixels, std::numeric_limits<std::int32_t>::max()));
  const png_decode::Options options{png_decode::Steps::ExpandRgba, std::max<std::uint32_t>(max_side, 1),
                                    kWorkingMemory};
  auto layout = png_decode::decode(bytes, options, [&](const png_decode::Layout& layout)
                                                       -> std::expected<std::span<std::uint8_t>, std::string> {
    refusal = refuse_size(layout.width, layout.height, max_pixels);
    if (refusal) return std::unexpected(*refusal);
    if (layout.colour != png_decode::ColourType::Rgba || layout.depth != png_decode::BitDepth::Eight ||
        layout.row_bytes != std::size_t{layout.width} * 4)
      return std::unexpected(std::string("not RGBA"));
    out.pixels.resize(layout.row_bytes * layout.height);
    return out.pixels;
  });
  // Any other failure, libpng's side limit among them, reads as no picture.
  if (!layout) return std::unexpected(refusal.value_or(std::string(kNotAPicture)));
  out.width = layout->width;
  out.height = layout->height;
  return out;
}

}  // namespace player::pictures
