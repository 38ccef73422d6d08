/*
 * Looks up one key in files of KEY=value lines. The first file that can be read decides, even when
 * it lacks the key; later files are tried only if the earlier ones could not be read.
 */
#include "base/os_release.hpp"

#include "base/files.hpp"

namespace base {
namespace {

std::string unquote(std::string_view raw) {
  // Text in single quotes is taken literally, backslashes included; only double quotes go through
  // the unescaping below.
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') return std::string(raw.substr(1, raw.size() - 2));
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::string(raw);
  std::string value;
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    // Drops the backslash and keeps what follows, so `a\"b` gives `a"b`; a backslash at the very
    // end has nothing to escape and stays.
    if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
    value.push_back(inner[i]);
  }
  return value;
}

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<std::filesystem::path> os_release_files() { return {"/etc/os-release", "/usr/lib/os-release"}; }

std::optional<std::string> os_release_value(std::string_view key, const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    const auto text = read_file(file);
    if (!text) continue;
    std::optional<std::string> value;
    std::string_view rest = *text;
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::string_view line = trim_blanks(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const auto equals = line.find('=');
      if (line.starts_with('#') || equals == std::string_view::npos || line.substr(0, equals) != key) continue;
      // Keeps scanning after a match, so the last assignment of a key wins, as it would in a
      // shell.
      value = unquote(line.substr(equals + 1));
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace base
