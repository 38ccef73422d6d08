#pragma once
// A ring file in a test's private folder, and a look at its bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/owned_fd.hpp"
#include "vmic/mapping.hpp"

namespace vmic::test {

inline void make_file(const std::filesystem::path& path, std::uintmax_t size, unsigned char fill = 0) {
  std::ofstream(path, std::ios::binary) << std::string(size, static_cast<char>(fill));
}

inline std::vector<unsigned char> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t u32_at(const std::vector<unsigned char>& bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Maps a ring file of full size at `path` (made when missing).
inline Mapping map_file(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) make_file(path, kMappedBytes);
  const base::OwnedFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  return *Mapping::of_file(fd.get());
}

}  // namespace vmic::test
