/*
 * Owns one shared mapping of the ring file and reads and writes its 32-bit words in host byte
 * order; a moved-from object holds null and unmaps nothing.
 */
#include "vmic/mapping.hpp"

#include <sys/mman.h>

#include <bit>
#include <cstring>

namespace vmic {

static_assert(std::endian::native == std::endian::little, "the ring file is little-endian, as this host");

std::optional<Mapping> Mapping::of_file(int fd) {
  void* bytes = ::mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bytes == MAP_FAILED) return std::nullopt;
  return Mapping(static_cast<std::byte*>(bytes));
}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
  if (this != &other) {
    if (bytes_) ::munmap(bytes_, kMappedBytes);
    bytes_ = std::exchange(other.bytes_, nullptr);
  }
  return *this;
}

Mapping::~Mapping() {
  if (bytes_) ::munmap(bytes_, kMappedBytes);
}

std::uint32_t Mapping::load(std::size_t offset) const {
  std::uint32_t value;
  // Copying through memcpy lets the offset be unaligned, but nothing checks it against
  // kMappedBytes.
  std::memcpy(&value, bytes_ + offset, sizeof value);
  return value;
}

void Mapping::store(std::size_t offset, std::uint32_t value) const {
  std::memcpy(bytes_ + offset, &value, sizeof value);
}

}  // namespace vmic
