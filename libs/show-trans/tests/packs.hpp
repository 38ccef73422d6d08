#pragma once
// Packs for the tests: made in memory from frames, or written byte by byte.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "show_trans/clip/frame_code.hpp"
#include "show_trans/clip/pack.hpp"

namespace show_trans_test {

using Frame = std::vector<std::uint8_t>;

// A frame of `width` x `height` pixels where pixel i is `seed` + i in every
// channel but alpha, which is 255; `seed` 0 gives a transparent frame.
inline Frame numbered_frame(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
  Frame frame(std::size_t{width} * height * 4, 0);
  if (seed == 0) return frame;
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    const auto v = static_cast<std::uint8_t>(seed + i);
    frame[i * 4] = v;
    frame[i * 4 + 1] = v;
    frame[i * 4 + 2] = static_cast<std::uint8_t>(seed);
    frame[i * 4 + 3] = 255;
  }
  return frame;
}

inline show_trans::clip::Pack memory_pack(std::string id, const std::vector<Frame>& frames, std::uint32_t width,
                                          std::uint32_t height) {
  show_trans::clip::Pack pack;
  pack.header.id = std::move(id);
  pack.header.reasons = {show_trans::TransitionReason::CameraSwitch};
  pack.header.width = width;
  pack.header.height = height;
  pack.header.frames = static_cast<std::uint32_t>(frames.size());
  for (const Frame& frame : frames) {
    const auto code = show_trans::clip::rle_encode(frame, width, height);
    pack.index.push_back({pack.data.size(), code.size()});
    pack.data.insert(pack.data.end(), code.begin(), code.end());
  }
  return pack;
}

inline void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct RawEntry {
  std::uint64_t offset;
  std::uint32_t length;
};

// The bytes of a pack file with this header text, index and data.
inline std::vector<std::uint8_t> pack_file(std::string_view header, const std::vector<RawEntry>& entries,
                                           const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out = {'S', 'T', 'K', '1'};
  put_le(out, header.size(), 4);
  out.insert(out.end(), header.begin(), header.end());
  put_le(out, entries.size(), 4);
  for (const RawEntry& e : entries) {
    put_le(out, e.offset, 8);
    put_le(out, e.length, 4);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A header text for a pack of `frames` frames of width x height.
inline std::string header_text(std::uint32_t frames, std::uint32_t width = 2, std::uint32_t height = 1) {
  return "{\"id\":\"clip\",\"reasons\":[\"random\"],\"mood\":[],\"style\":\"\",\"width\":" + std::to_string(width) +
         ",\"height\":" + std::to_string(height) + ",\"frames\":" + std::to_string(frames) +
         ",\"cover\":0,\"cover_end\":0,\"cover_ms\":0}";
}

}  // namespace show_trans_test
