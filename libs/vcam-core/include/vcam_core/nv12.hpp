#pragma once
// The NV12 layout of the virtual camera and the BT.601 conversion into it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vcam_core {

// A queue of three NV12 frames behind a 96-byte header. Frame converters build
// it only to check the dimensions and learn `frame_bytes`.
struct QueueLayout {
  std::size_t frame_bytes = 0;   // width x height x 3 / 2
  std::size_t header_bytes = 0;  // 96
  std::size_t slot_bytes = 0;    // frame_bytes + 63, rounded down to a multiple of 32
  std::size_t total_bytes = 0;   // header + 3 slots
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Fails with "NV12 needs even, non-zero dimensions, got {w}x{h}".
  static std::expected<QueueLayout, std::string> make(std::uint32_t width, std::uint32_t height);
};

// Converts packed BGRA (alpha ignored) into NV12 with the BT.601 limited-range
// coefficients in 8-bit fixed point, bit for bit. `out` is cleared and resized
// to width x height x 3 / 2 bytes; extra input bytes are ignored.
std::expected<void, std::string> bgra_to_nv12(std::span<const std::uint8_t> bgra, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out);

// The same for the rows [first_row, end_row) only, both even, into an NV12
// frame of width x height already sized: a frame made band by band while
// each band is still in the cache. The caller keeps to those bounds.
void bgra_to_nv12_rows(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                       std::uint32_t first_row, std::uint32_t end_row, std::uint8_t* out);

// Rows of bytes `stride` apart.
template <typename Byte>
struct Plane {
  Byte* data;
  std::size_t stride;
};

// The same for a picture whose rows, and whose two NV12 planes, each have a
// stride of their own (as shared video buffers lay them out): `rows` (even)
// BGRA rows of `width` (even) pixels into `rows` luma rows and `rows / 2`
// interleaved Cb/Cr rows.
void bgra_to_nv12_planes(Plane<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t rows,
                         Plane<std::uint8_t> luma, Plane<std::uint8_t> chroma);

}  // namespace vcam_core
