#pragma once
// Properties every input must keep, shared by the libFuzzer targets and the
// regression test that replays the committed corpus. Each gives an empty text
// when the property holds, otherwise what broke. Inputs that reach files are
// written into `scratch`, a folder of the caller's.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "show_trans/clip/frame_code.hpp"
#include "show_trans/clip/meta.hpp"
#include "show_trans/clip/pack.hpp"

namespace show_trans_fuzz {

inline void write_input(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Any bytes as a pack file: opening either fails or gives a pack whose every
// frame either fails to decode or decodes to exactly width x height x 4 bytes.
inline std::string check_pack(std::string_view bytes, const std::filesystem::path& scratch) {
  const auto path = scratch / "input.stk";
  write_input(path, bytes);
  const auto pack = show_trans::clip::Pack::open(path);
  if (!pack) return {};
  std::vector<std::uint8_t> out;
  const std::size_t size = *show_trans::clip::frame_bytes(pack->header.width, pack->header.height);
  for (std::uint32_t k = 0; k < pack->index.size(); ++k)
    if (pack->decode_into(k, out) && out.size() != size) return "a decoded frame has the wrong size";
  if (pack->decode_into(static_cast<std::uint32_t>(pack->index.size()), out)) return "a frame past the index decoded";
  return {};
}

// Bytes 0-1 a width (u16), byte 2 a height (0 to 7), the rest frame code: a
// code that decodes gives a frame of the right size, which coded again
// decodes to the same pixels.
inline std::string check_rle(std::string_view bytes) {
  if (bytes.size() < 3) return {};
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::uint32_t width = b[0] | b[1] << 8;
  const std::uint32_t height = b[2] % 8;
  const std::span<const std::uint8_t> code(b + 3, bytes.size() - 3);
  std::vector<std::uint8_t> pixels;
  if (!show_trans::clip::rle_decode(code, width, height, pixels)) return {};
  if (pixels.size() != std::size_t{width} * height * 4) return "decoded frame has the wrong size";
  if (width == 0) return {};
  std::vector<std::uint8_t> again;
  const auto decoded = show_trans::clip::rle_decode(show_trans::clip::rle_encode(pixels, width, height), width, height, again);
  if (!decoded) return "re-encoded frame does not decode: " + decoded.error();
  if (again != pixels) return "re-encoded frame decodes to other pixels";
  return {};
}

// Any text as a clip's "meta.json": reading either fails naming the file or
// gives a description.
inline std::string check_meta(std::string_view text, const std::filesystem::path& scratch) {
  write_input(scratch / "meta.json", text);
  const auto meta = show_trans::clip::read_meta(scratch);
  if (!meta && !meta.error().starts_with((scratch / "meta.json").string() + ": ")) return "error without the path";
  return {};
}

}  // namespace show_trans_fuzz
