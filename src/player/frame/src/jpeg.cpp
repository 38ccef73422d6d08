/*
 * Packs pictures into JPEG files in memory with TurboJPEG. The public functions check that the
 * input is long enough, then hand packed pixels to compress, which owns the library handle and
 * buffer. The preview path samples NV12 down to a small BGRA picture, runs it through bgra_jpeg
 * and returns the file as base64 text.
 */
#include "player/frame/jpeg.hpp"

#include <fmt/format.h>
#include <turbojpeg.h>

#include <memory>

#include "base/base64.hpp"
#include "player/frame/yuv.hpp"

namespace player::frame {
namespace {

// The JPEG file of `width` x `height` packed pixels in `format`.
std::expected<std::vector<std::uint8_t>, std::string> compress(const std::uint8_t* pixels, std::uint32_t width,
                                                               std::uint32_t height, TJPF format, TJSAMP chroma,
                                                               int quality) {
  std::unique_ptr<void, decltype(&tjDestroy)> tj(tjInitCompress(), &tjDestroy);
  if (!tj) return std::unexpected(std::string(tjGetErrorStr2(nullptr)));
  // Starting from null makes the library allocate the buffer itself, which is why tjFree has to
  // release it on both paths.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The 0 after the width is the row pitch and means rows follow one another without padding.
  if (tjCompress2(tj.get(), pixels, static_cast<int>(width), 0, static_cast<int>(height), format, &jpeg, &size,
                  chroma, quality, TJFLAG_FASTDCT) != 0) {
    std::string error = tjGetErrorStr2(tj.get());
    tjFree(jpeg);
    return std::unexpected(std::move(error));
  }
  // Copied so that callers own an ordinary vector and never need tjFree.
  std::vector<std::uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  return out;
}

}  // namespace

// Shrinks by taking the top left pixel of each step x step block, without averaging.
std::expected<std::vector<std::uint8_t>, std::string> bgra_jpeg(std::span<const std::uint8_t> bgra,
                                                                std::uint32_t width, std::uint32_t height,
                                                                std::uint32_t step, int quality) {
  if (step == 0) return std::unexpected(std::string("JPEG step must be at least 1"));
  // Widened before multiplying, so large sizes do not wrap at 32 bits.
  const std::size_t need = std::size_t{width} * height * 4;
  if (bgra.size() < need) return std::unexpected(fmt::format("short BGRA frame: {} < {}", bgra.size(), need));
  // Leftover columns and rows are dropped: width 10 with step 4 gives w = 2, reading columns 0 and
  // 4, so no read passes the row's end.
  const std::uint32_t w = width / step, h = height / step;
  std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = bgra.data() + std::size_t{y} * step * width * 4;
    std::uint8_t* o = rgb.data() + std::size_t{y} * w * 3;
    for (std::uint32_t x = 0; x < w; ++x, o += 3) {
      const std::uint8_t* p = row + std::size_t{x} * step * 4;
      o[0] = p[2], o[1] = p[1], o[2] = p[0];
    }
  }
  return compress(rgb.data(), w, h, TJPF_RGB, TJSAMP_420, quality);
}

std::expected<std::string, std::string> preview_jpeg_base64(std::span<const std::uint8_t> nv12,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t step) {
  if (step == 0) return std::unexpected(std::string("JPEG step must be at least 1"));
  // Only the pixels the preview keeps are converted, not the whole frame.
  std::vector<std::uint8_t> small;
  if (auto ok = nv12_sampled_bgra(nv12, width, height, step, small); !ok) return std::unexpected(ok.error());
  // `small` is already sampled, so its size is the divided one and the step here is 1; passing
  // `step` again would shrink it twice.
  auto jpeg = bgra_jpeg(small, width / step, height / step, 1, 70);
  if (!jpeg) return std::unexpected(jpeg.error());
  return base::base64_encode(*jpeg);
}

std::expected<std::vector<std::uint8_t>, std::string> rgba_jpeg(std::span<const std::uint8_t> rgba,
                                                                std::uint32_t width, std::uint32_t height,
                                                                int quality) {
  const std::size_t need = std::size_t{width} * height * 4;
  if (rgba.size() < need) return std::unexpected(fmt::format("short RGBA picture: {} < {}", rgba.size(), need));
  // RGBX makes the encoder skip the fourth byte, so alpha is ignored rather than blended. 4:4:4
  // keeps colour at full resolution, unlike the 4:2:0 of bgra_jpeg.
  return compress(rgba.data(), width, height, TJPF_RGBX, TJSAMP_444, quality);
}

}  // namespace player::frame
