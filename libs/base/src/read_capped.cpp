#include "base/read_capped.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/owned_fd.hpp"

namespace base {
namespace {

// Room for a read of unknown length to start with.
constexpr std::uint64_t kFirstRoom = 64 * 1024;

std::unexpected<ReadFailure> system_failure(int error) {
  return std::unexpected(ReadFailure{false, std::generic_category().message(error)});
}

std::unexpected<ReadFailure> too_large(std::uint64_t cap) {
  return std::unexpected(ReadFailure{true, fmt::format("larger than {} bytes", cap)});
}

}  // namespace

template <typename Bytes>
std::expected<Bytes, ReadFailure> read_capped(int fd, std::uint64_t cap) {
  // One byte past the cap tells a file of exactly `cap` bytes from a larger one.
  const std::uint64_t most = cap == UINT64_MAX ? cap : cap + 1;
  std::uint64_t room = kFirstRoom;
  if (struct stat info{}; ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > cap) return too_large(cap);
    room = static_cast<std::uint64_t>(info.st_size) + 1;
  }
  Bytes bytes(static_cast<std::size_t>(std::min(room, most)), 0);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got >= most) return too_large(cap);
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(most, std::max<std::uint64_t>(got * 2, kFirstRoom))));
    }
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_failure(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > cap) return too_large(cap);
  bytes.resize(got);
  return bytes;
}

template <typename Bytes>
std::expected<Bytes, ReadFailure> read_capped(const std::filesystem::path& path, std::uint64_t cap) {
  const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return system_failure(errno);
  struct stat info{};
  if (::fstat(file.get(), &info) != 0) return system_failure(errno);
  if (!S_ISREG(info.st_mode)) return std::unexpected(ReadFailure{false, "not a regular file"});
  return read_capped<Bytes>(file.get(), cap);
}

template std::expected<std::string, ReadFailure> read_capped(int, std::uint64_t);
template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(int, std::uint64_t);
template std::expected<std::string, ReadFailure> read_capped(const std::filesystem::path&, std::uint64_t);
template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(const std::filesystem::path&,
                                                                           std::uint64_t);

}  // namespace base
