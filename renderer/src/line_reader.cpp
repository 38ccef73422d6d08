#include "renderer/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace renderer {
namespace {

}  // namespace

std::optional<std::string> LineReader::next() {
  for (;;) {
    const auto feed = buffered_.find('\n');
    const std::size_t take = feed != std::string::npos ? std::min(feed + 1, limit_)
                             : buffered_.size() >= limit_ || (ended_ && !buffered_.empty())
                                 ? std::min(buffered_.size(), limit_)
                                 : 0;
    if (take > 0) {
      std::string piece = buffered_.substr(0, take);
      buffered_.erase(0, take);
      return piece;
    }
    if (ended_) return std::nullopt;
    char chunk[65536];
    const ssize_t got = ::read(borrowed_fd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A read error ends the input like its end does; what was read before it
      // is still handed out as a last line.
      ended_ = true;
      continue;
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace renderer
