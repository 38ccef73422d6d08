/*
 * Loops over `pread`, which may return fewer bytes than asked and leaves the file position alone;
 * an empty span succeeds without a read.
 */
#include "read_at.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace video {

std::expected<void, std::string> read_exact_at(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  // Subtracting from the limit avoids the wrap that `offset` plus the size could cause.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - out.size()) {
    return std::unexpected(std::string(std::strerror(EINVAL)));
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (n == 0) return std::unexpected(std::string(kShortRead));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace video
