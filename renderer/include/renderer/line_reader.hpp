#pragma once
// Reads standard-input lines of the renderer link: bytes up to and including
// a line feed, at most `limit` bytes per read, so an over-long line arrives in
// pieces.
#include <cstddef>
#include <optional>
#include <string>

namespace renderer {

inline constexpr std::size_t kLongestLine = 262'144;
inline constexpr std::size_t kMostRead = kLongestLine + 1;

class LineReader {
 public:
  explicit LineReader(int fd, std::size_t limit = kMostRead) : borrowed_fd_(fd), limit_(limit) {}

  // The next piece (line feed included when one was read); nothing at the end
  // of input or on a read error.
  std::optional<std::string> next();

 private:
  int borrowed_fd_;
  std::size_t limit_;
  std::string buffered_;
  bool ended_ = false;
};

}  // namespace renderer
