#include "base/read_capped.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/open_file.hpp"

namespace base {
namespace {

// Room for a read of unknown length to start with, and the piece handed on
// from it at a time.
constexpr std::size_t kFirstRoom = 64 * 1024;
constexpr std::size_t kPiece = 1 << 20;

std::unexpected<ReadFailure> read_failure(int error) {
  return std::unexpected(ReadFailure{false, std::generic_category().message(error)});
}

std::unexpected<ReadFailure> too_large(std::uint64_t cap) {
  return std::unexpected(ReadFailure{true, fmt::format("larger than {} bytes", cap)});
}

// Reads until the end or `most` bytes; how many, or the system's error.
std::expected<std::size_t, int> fill(int fd, std::uint8_t* out, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// The bytes of a read whose length is not known, held in an anonymous
// mapping that grows without copying (the kernel moves its pages), so that
// what is held never exceeds what was read by more than the room ahead.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes() {
    if (base_ != nullptr) ::munmap(base_, room_);
  }

  // Reads from `fd` until its end, or past `most` bytes in all.
  std::expected<void, int> read_from(int fd, std::uint64_t most) {
    for (;;) {
      if (size_ == room_) {
        if (size_ >= most) return {};
        if (auto grown = grow(static_cast<std::size_t>(std::min<std::uint64_t>(most, std::max(room_ * 2, kFirstRoom))));
            !grown) {
          return grown;
        }
      }
      auto got = fill(fd, data() + size_, room_ - size_);
      if (!got) return std::unexpected(got.error());
      size_ += *got;
      if (size_ < room_) return {};
    }
  }

  std::expected<void, int> append(const std::uint8_t* bytes, std::size_t count) {
    if (auto grown = grow(std::max(size_ + count, kFirstRoom)); !grown) return grown;
    std::copy_n(bytes, count, data() + size_);
    size_ += count;
    return {};
  }

  std::size_t size() const { return size_; }

  // Hands the bytes on a piece at a time, giving each piece's pages back
  // once copied, so the two copies together hold one piece more than the bytes.
  template <typename Bytes>
  Bytes take() {
    Bytes bytes;
    bytes.reserve(size_);
    for (std::size_t at = 0; at < size_; at += kPiece) {
      const std::size_t count = std::min(kPiece, size_ - at);
      // Appended as the container's own element type: nothing in between.
      using Element = typename Bytes::value_type;
      const auto* from = reinterpret_cast<const Element*>(data() + at);
      bytes.insert(bytes.end(), from, from + count);
      ::madvise(data() + at, count, MADV_DONTNEED);
    }
    return bytes;
  }

 private:
  std::uint8_t* data() { return static_cast<std::uint8_t*>(base_); }

  std::expected<void, int> grow(std::size_t room) {
    if (room <= room_) return {};
    void* moved = base_ == nullptr ? ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(base_, room_, room, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) return std::unexpected(errno);
    base_ = moved;
    room_ = room;
    return {};
  }

  void* base_ = nullptr;
  std::size_t room_ = 0;
  std::size_t size_ = 0;
};

}  // namespace

template <typename Bytes>
std::expected<Bytes, ReadFailure> read_capped(int fd, std::uint64_t cap) {
  // One byte past the cap tells a file of exactly `cap` bytes from a larger one.
  const std::uint64_t most = cap == UINT64_MAX ? cap : cap + 1;
  MappedBytes stream;
  if (struct stat info{}; ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<std::uint64_t>(info.st_size) > cap) return too_large(cap);
    // A file of known size is read straight into its bytes.
    Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size) + 1, most)), 0);
    auto got = fill(fd, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (!got) return read_failure(got.error());
    if (*got < bytes.size()) {
      bytes.resize(*got);
      return bytes;
    }
    if (*got >= most) return too_large(cap);
    // It grew while it was read: the rest goes on as a read of unknown length.
    if (auto kept = stream.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); !kept) {
      return read_failure(kept.error());
    }
  }
  if (auto read = stream.read_from(fd, most); !read) return read_failure(read.error());
  if (stream.size() > cap) return too_large(cap);
  return stream.take<Bytes>();
}

template <typename Bytes>
std::expected<Bytes, ReadFailure> read_capped(const std::filesystem::path& path, std::uint64_t cap) {
  auto file = open_regular(path);
  if (!file) return std::unexpected(ReadFailure{false, std::move(file.error().reason)});
  return read_capped<Bytes>(file->get(), cap);
}

template std::expected<std::string, ReadFailure> read_capped(int, std::uint64_t);
template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(int, std::uint64_t);
template std::expected<std::string, ReadFailure> read_capped(const std::filesystem::path&, std::uint64_t);
template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(const std::filesystem::path&,
                                                                           std::uint64_t);

}  // namespace base
