#pragma once
// Camera pictures in YUV to packed BGRA, BT.601 limited range in 8-bit fixed
// point. Every converter of the studio uses this arithmetic, so that a picture
// looks the same whichever road it took (a webcam, a phone, the output's NV12).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vcam_core {

namespace bt601 {

// The terms, worked out once for every byte value: luma with the rounding
// term, and each chroma's share of blue, green and red.
struct Terms {
  std::array<int, 256> luma, u_blue, u_green, v_green, v_red;
  // Clamps (sum >> 8) into a byte; sums lie within [kLowest, kHighest].
  static constexpr int kLowest = -(298 * 16 + 516 * 128 + 256);
  static constexpr int kHighest = 298 * 239 + 516 * 127 + 256;
  std::array<std::uint8_t, ((kHighest - kLowest) >> 8) + 2> clip;

  Terms() {
    for (int i = 0; i < 256; ++i) {
      luma[i] = 298 * (i - 16) + 128;
      u_blue[i] = 516 * (i - 128);
      u_green[i] = -100 * (i - 128);
      v_green[i] = -208 * (i - 128);
      v_red[i] = 409 * (i - 128);
    }
    for (std::size_t i = 0; i < clip.size(); ++i)
      clip[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(i) + (kLowest >> 8), 0, 255));
  }
  std::uint8_t byte(int sum) const { return clip[static_cast<std::size_t>((sum >> 8) - (kLowest >> 8))]; }
};

inline const Terms& terms() {
  static const Terms t;
  return t;
}

// Two neighbouring pixels that share one U, V pair, as 8 bytes at `o`.
inline void put_pair(const Terms& t, std::uint8_t* o, std::uint8_t y0, std::uint8_t y1, std::uint8_t u,
                     std::uint8_t v) {
  const int blue = t.u_blue[u], green = t.u_green[u] + t.v_green[v], red = t.v_red[v];
  const int c0 = t.luma[y0], c1 = t.luma[y1];
  o[0] = t.byte(c0 + blue), o[1] = t.byte(c0 + green), o[2] = t.byte(c0 + red), o[3] = 255;
  o[4] = t.byte(c1 + blue), o[5] = t.byte(c1 + green), o[6] = t.byte(c1 + red), o[7] = 255;
}

}  // namespace bt601

// The size checks of a `name` frame of `height` rows `stride` bytes apart,
// each row holding `row_bytes` of picture, `have` bytes in all where `needed`
// are read: "bad {name} size {w}x{h}" (zero, or an odd width), "{name} rows of
// {stride} bytes are shorter than {w} pixels" and "short {name} frame: ...".
std::expected<void, std::string> check_yuv_frame(const char* name, std::size_t have, std::uint32_t width,
                                                 std::uint32_t height, std::size_t row_bytes, std::uint32_t stride,
                                                 std::size_t needed);

// NV12 with rows `stride` bytes apart: a luma plane of `height` rows, then an
// interleaved U, V plane of height / 2 rows with the same stride (the last
// row needs no padding after it). Width and height even. `out` is resized to
// width x height x 4 packed bytes.
std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out);

}  // namespace vcam_core
