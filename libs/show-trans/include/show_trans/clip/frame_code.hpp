#pragma once
// The frame code of stinger packs: each row of a premultiplied RGBA frame as
// runs of a 4-byte head (u16 skip of transparent pixels, u16 count with bit 15
// marking a fill) followed by one fill pixel or the counted literal pixels.
// Transparent means all four bytes zero; anything else is visible.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace show_trans::clip {

// The most a skip or a run counts.
inline constexpr std::uint32_t kMaxRun = 32767;
// The largest frame anything here sizes a buffer for: the stinger player's
// whole resident budget. Packs at the canvas size are far below it.
inline constexpr std::size_t kMaxFrameBytes = 268'435'456;

// width x height x 4, or nothing when that is over kMaxFrameBytes.
std::optional<std::size_t> frame_bytes(std::uint32_t width, std::uint32_t height);

// Codes a frame. `pixels` must be exactly width x height x 4 bytes and width
// not 0 (anything else is a programming error and panics).
std::vector<std::uint8_t> rle_encode(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                     std::uint32_t height);

// Decodes `code` into `out`, resized to width x height x 4 bytes first (a
// buffer holding an older frame is overwritten wholly on success). Fails with
// "frame code runs past the row" or "frame code is cut short"; a width of 0
// with rows to decode, or a frame over kMaxFrameBytes, fails too. Bytes after
// the last row are ignored.
std::expected<void, std::string> rle_decode(std::span<const std::uint8_t> code, std::uint32_t width,
                                            std::uint32_t height, std::vector<std::uint8_t>& out);

}  // namespace show_trans::clip
