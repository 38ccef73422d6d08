/*
 * Fills a buffer from the kernel's random source, looping because getrandom may return fewer bytes
 * than asked or be interrupted by a signal. After an error the buffer may be partly filled.
 */
#include "show_link/crypto/random.hpp"

#include <sys/random.h>

#include <cerrno>

namespace show_link::crypto {

std::expected<void, std::error_code> random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::system_category()));
    }
    filled += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace show_link::crypto
