#pragma once
// What the clip reader promises for any file, checked by the libFuzzer
// target and by the test that replays its corpus: opening ends with a reader
// or a message naming the file, and every frame of a reader (the first 64)
// reads as exactly the blocks and pixels of its header, or fails with a
// message, never a crash.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "clip/reader.hpp"

namespace clip_fuzz {

inline std::string check_clip_file(std::string_view bytes, const std::filesystem::path& scratch) {
  const auto path = scratch / "input.showclip";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto reader = clip::ClipReader::open(path);
  if (!reader) return reader.error().starts_with(path.string() + ": ") ? "" : "an open failure without the path";
  const auto& header = reader->header();
  const std::uint64_t blocks = (std::uint64_t{header.width} + 3) / 4 * ((std::uint64_t{header.height} + 3) / 4);
  const std::uint64_t block_bytes = clip::block_bytes(header.format);
  for (std::uint32_t i = 0; i < std::min(header.frame_count, 64u); ++i) {
    const auto frame = reader->frame_bc(i);
    if (!frame) {
      if (frame.error().empty()) return "an empty frame message";
      continue;
    }
    if (frame->bytes.size() != blocks * block_bytes) return "a frame of another size than its header's";
    // Pixels only for small pictures: a valid frame of a huge header can be large.
    if (std::uint64_t{header.width} * header.height > (1u << 20)) continue;
    const auto pixels = reader->frame_rgba(i);
    if (!pixels || pixels->bytes.size() != std::uint64_t{header.width} * header.height * 4) return "pixels of another size";
  }
  if (reader->frame_bc(header.frame_count)) return "a frame past the count";
  return "";
}

}  // namespace clip_fuzz
