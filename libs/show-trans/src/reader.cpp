/*
 * Reads exact amounts from a file descriptor through a buffer, while position_ counts the bytes
 * handed out rather than those fetched. The descriptor is borrowed and is not closed here.
 */
#include "show_trans/clip/reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace show_trans::clip {

std::string system_error_text(int error) { return std::system_category().message(error); }

BufferedReader::BufferedReader(int fd, std::size_t capacity, std::optional<std::uint64_t> length)
    : borrowed_fd_(fd), buffer_(capacity), length_(length) {}

std::optional<std::uint64_t> BufferedReader::remaining() const {
  if (!length_) return std::nullopt;
  // Gives 0 instead of wrapping when the position has passed the stated length.
  return *length_ > position_ ? *length_ - position_ : 0;
}

std::expected<std::size_t, std::string> BufferedReader::read_some(std::uint8_t* out, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(borrowed_fd_, out, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    // A read interrupted by a signal is simply repeated.
    if (errno != EINTR) return std::unexpected(system_error_text(errno));
  }
}

std::expected<void, std::string> BufferedReader::read_exact(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (begin_ == end_) {
      // A large request goes straight into `out` instead of through the buffer.
      const bool direct = out.size() - done >= buffer_.size();
      auto n = direct ? read_some(out.data() + done, out.size() - done) : read_some(buffer_.data(), buffer_.size());
      if (!n) return std::unexpected(std::move(n.error()));
      // Zero bytes means end of file, so the request cannot be completed.
      if (*n == 0) return std::unexpected(std::string(kShortRead));
      if (direct) {
        done += *n;
        position_ += *n;
        continue;
      }
      begin_ = 0;
      end_ = *n;
    }
    const std::size_t take = std::min(end_ - begin_, out.size() - done);
    std::memcpy(out.data() + done, buffer_.data() + begin_, take);
    begin_ += take;
    done += take;
    position_ += take;
  }
  return {};
}

}  // namespace show_trans::clip
