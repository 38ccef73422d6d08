#include "support_state/tee.hpp"

#include <deque>
#include <mutex>

#include "base/log.hpp"

namespace support_state {
namespace {

std::mutex ring_mutex;
std::deque<std::string>& ring() {
  static auto* lines = new std::deque<std::string>();  // outlives every thread that logs at exit
  return *lines;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset just past the first `count` UTF-8 characters (or the whole text).
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation_byte(text[i])) continue;
    if (chars == count) return i;
    ++chars;
  }
  return text.size();
}

}  // namespace

std::string ring_line(std::string_view message) {
  std::string_view line = message.substr(0, message.find('\n'));
  if (line.size() != message.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t cut = prefix_bytes(line, kLineChars);
  if (cut == line.size()) return std::string(line);
  const std::string_view head = line.substr(0, cut);
  const std::size_t blank = head.rfind(' ');
  if (blank == std::string_view::npos || blank == 0) return {};
  return std::string(head.substr(0, blank));
}

void tee(std::string_view message) {
  std::string line = ring_line(message);
  std::lock_guard lock(ring_mutex);
  auto& lines = ring();
  while (lines.size() >= kRingLines) lines.pop_front();
  lines.push_back(std::move(line));
}

void install_ring() {
  static std::once_flag installed;
  std::call_once(installed, [] { base::add_log_sink([](base::LogLevel, std::string_view message) { tee(message); }); });
}

std::vector<std::string> ring_snapshot() {
  std::lock_guard lock(ring_mutex);
  return {ring().begin(), ring().end()};
}

std::vector<std::string> ring_lines(bool (*keep)(std::string_view line)) {
  std::vector<std::string> kept;
  std::lock_guard lock(ring_mutex);
  for (const auto& line : ring())
    if (keep(line)) kept.push_back(line);
  return kept;
}

}  // namespace support_state
