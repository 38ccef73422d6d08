#pragma once
// Writes clip files for the tests: the 40-byte header, each frame's blocks
// as one snappy block, then the frame table. The fields are plain members
// so a test can forge any of them.
#include <snappy.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace clip_test {

struct ClipWriter {
  std::uint32_t width = 8;
  std::uint32_t height = 4;
  float fps = 30.0f;
  std::uint32_t format = 1;  // 1 = BC1, 3 = BC3
  std::uint32_t version = 1;
  std::vector<std::string> frames;  // each frame's snappy block
  // Forged values; by default the real count and the table's place.
  std::optional<std::uint32_t> frame_count;
  std::optional<std::uint64_t> table_offset;
  std::vector<std::uint32_t> forged_lengths;  // per frame, replacing the real length when set

  void add_blocks(const std::vector<std::uint8_t>& blocks) {
    std::string packed;
    snappy::Compress(reinterpret_cast<const char*>(blocks.data()), blocks.size(), &packed);
    frames.push_back(std::move(packed));
  }
  // A frame of every block equal to `block`.
  void add_solid(const std::vector<std::uint8_t>& block) {
    std::vector<std::uint8_t> blocks;
    for (std::uint64_t i = 0; i < std::uint64_t{(width + 3) / 4} * ((height + 3) / 4); ++i)
      blocks.insert(blocks.end(), block.begin(), block.end());
    add_blocks(blocks);
  }

  std::string bytes() const {
    std::string out(40, '\0');
    std::memcpy(out.data(), "SHOWCLIP", 8);
    put32(out, 8, version);
    put32(out, 12, width);
    put32(out, 16, height);
    std::memcpy(out.data() + 20, &fps, 4);
    put32(out, 24, frame_count.value_or(static_cast<std::uint32_t>(frames.size())));
    put32(out, 28, format);
    std::vector<std::uint64_t> offsets;
    for (const std::string& frame : frames) {
      offsets.push_back(out.size());
      out += frame;
    }
    put64(out, 32, table_offset.value_or(out.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::string entry(12, '\0');
      put64(entry, 0, offsets[i]);
      put32(entry, 8, i < forged_lengths.size() ? forged_lengths[i] : static_cast<std::uint32_t>(frames[i].size()));
      out += entry;
    }
    return out;
  }
  void write(const std::filesystem::path& path) const { write_bytes(path, bytes()); }

  static void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static void put32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  }
  static void put64(std::string& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  }
};

// A BC1 block of one colour: both end points the same RGB565 value.
inline std::vector<std::uint8_t> solid_bc1(std::uint16_t rgb565) {
  const auto lo = static_cast<std::uint8_t>(rgb565);
  const auto hi = static_cast<std::uint8_t>(rgb565 >> 8);
  return {lo, hi, lo, hi, 0, 0, 0, 0};
}

}  // namespace clip_test
