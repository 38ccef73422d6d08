#include "read_capped.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/owned_fd.hpp"

namespace scene_src {
namespace {

std::string cannot_open(const std::filesystem::path& path, std::string_view reason) {
  return fmt::format("cannot open {}: {}", path.string(), reason);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_capped(const std::filesystem::path& path, std::uint64_t cap,
                                                                  std::string_view too_big) {
  // Not blocking: a named pipe must not hold the caller.
  base::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::unexpected(cannot_open(path, std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(cannot_open(path, std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(cannot_open(path, "not a regular file"));
  if (static_cast<std::uint64_t>(st.st_size) > cap) return std::unexpected(std::string(too_big));

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (bytes.size() > cap) return std::unexpected(std::string(too_big));  // it grew
      bytes.resize(std::min<std::uint64_t>(cap + 1, bytes.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(cannot_open(path, std::strerror(errno)));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > cap) return std::unexpected(std::string(too_big));
  bytes.resize(got);
  return bytes;
}

}  // namespace scene_src
