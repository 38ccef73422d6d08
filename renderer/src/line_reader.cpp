#include "line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace scenewright {
namespace {

// The UTF-8 forms of the Unicode White_Space characters beyond ASCII.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class End { Front, Back };

// Removes one white-space character at the given end; false when there is none.
bool strip_space(std::string_view& text, End end) {
  if (text.empty()) return false;
  if (is_ascii_space(end == End::Front ? text.front() : text.back())) {
    end == End::Front ? text.remove_prefix(1) : text.remove_suffix(1);
    return true;
  }
  for (std::string_view space : kWideSpaces) {
    if (end == End::Front ? text.starts_with(space) : text.ends_with(space)) {
      end == End::Front ? text.remove_prefix(space.size()) : text.remove_suffix(space.size());
      return true;
    }
  }
  return false;
}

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
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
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

std::string_view trim_unicode(std::string_view text) {
  while (strip_space(text, End::Front)) {
  }
  while (strip_space(text, End::Back)) {
  }
  return text;
}

}  // namespace scenewright
