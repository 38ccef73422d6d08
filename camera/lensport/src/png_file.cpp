/*
 * Saves a frame as a PNG by reordering its pixels into a packed RGBA copy, encoding that in memory
 * and handing the bytes to an atomic file write, whose error is passed on.
 */
#include "lensport/png_file.hpp"

#include <vector>

#include "base/files.hpp"
#include "picture_decode/png_rgba.hpp"

namespace lensport {

std::expected<void, std::string> write_png(const camcore::SharedSurface& frame, const std::filesystem::path& file) {
  const auto width = static_cast<std::size_t>(frame.width());
  const auto height = static_cast<std::size_t>(frame.height());
  // The frame is B, G, R, A in memory, with padded rows; PNG wants R, G, B, A.
  std::vector<std::uint8_t> rgba(width * height * 4);
  // Input rows advance by the frame's stride, output rows by width * 4, which drops the padding.
  for (std::size_t r = 0; r < height; ++r) {
    const std::uint8_t* in = frame.data() + r * static_cast<std::size_t>(frame.stride());
    std::uint8_t* out = rgba.data() + r * width * 4;
    for (std::size_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  auto encoded = picture_decode::png::encode(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba);
  // Returns before the write, so a failed encoding leaves the target file untouched.
  if (!encoded) return std::unexpected("png encoding failed for " + file.string());
  return base::write_file_atomic(
      file, std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()));
}

}  // namespace lensport
