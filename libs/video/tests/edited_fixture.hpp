#pragma once
// The decoder's committed fixtures (data/make-fixtures.sh), and edited
// copies of them: another picture size in the sample entry, another size
// for the last sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"

namespace video_test {

inline std::filesystem::path fixture(const std::string& name) { return test_support::test_data() / name; }

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::size_t find_after(const std::string& bytes, const std::string& first, const std::string& then) {
  const std::size_t at = bytes.find(first);
  EXPECT_NE(at, std::string::npos) << first;
  const std::size_t found = bytes.find(then, at);
  EXPECT_NE(found, std::string::npos) << then;
  return found;
}

inline void put16(std::string& bytes, std::size_t at, std::uint32_t v) {
  bytes[at] = static_cast<char>(v >> 8);
  bytes[at + 1] = static_cast<char>(v);
}
inline void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// An edited copy of a fixture.
class Edited {
 public:
  explicit Edited(const std::string& name) : bytes(read_bytes(fixture(name))) {}
  // The picture size of the sample entry.
  void size(std::uint32_t width, std::uint32_t height) {
    const std::size_t entry = find_after(bytes, "stsd", "avc1");
    put16(bytes, entry + 4 + 24, width);
    put16(bytes, entry + 4 + 26, height);
  }
  // The size of the last sample in decode order.
  void last_sample_size(std::uint32_t size) {
    const std::size_t stsz = find_after(bytes, "stbl", "stsz");
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i) count = count << 8 | static_cast<std::uint8_t>(bytes[stsz + 12 + i]);
    put32(bytes, stsz + 16 + 4 * (count - 1), size);
  }
  std::filesystem::path write(const test_support::TempDir& dir) const {
    const auto path = dir / "edited.mp4";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string bytes;
};

}  // namespace video_test
