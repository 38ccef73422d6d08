#pragma once
// Picture files made in the tests: JPEG and WebP through their encoders,
// PNG through libpng (test_support/png_file.hpp), and headers that claim more than
// their bytes hold.
#include <turbojpeg.h>
#include <webp/encode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "test_support/png_file.hpp"

namespace picture_decode::testing {

// width x height straight RGBA pixels of one colour.
// The first pixel is copied, then what is there doubled: pixel by pixel, the
// largest pictures take seconds under the sanitizers.
inline std::vector<std::uint8_t> filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  if (pixels.empty()) return pixels;
  std::memcpy(pixels.data(), rgba.data(), rgba.size());
  for (std::size_t done = rgba.size(); done < pixels.size(); done *= 2)
    std::memcpy(pixels.data() + done, pixels.data(), std::min(done, pixels.size() - done));
  return pixels;
}

inline std::vector<std::uint8_t> rgba_png(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rgba)});
}

inline std::vector<std::uint8_t> rgba_jpeg(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgba) {
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int failed = tjCompress2(tj, rgba.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_RGBA,
                                 &out, &size, TJSAMP_444, 95, 0);
  std::vector<std::uint8_t> bytes;
  if (!failed) bytes.assign(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

inline std::vector<std::uint8_t> rgba_webp(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgba, bool lossless) {
  std::uint8_t* out = nullptr;
  const int stride = static_cast<int>(width * 4);
  const std::size_t size =
      lossless ? WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height), stride, &out)
               : WebPEncodeRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height), stride, 90, &out);
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

using test_support::png_claiming;

// A JPEG whose frame header claims width x height over its real data.
inline std::vector<std::uint8_t> jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  auto jpeg = rgba_jpeg(8, 8, filled(8, 8, {9, 9, 9, 255}));
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  return jpeg;
}

}  // namespace picture_decode::testing
