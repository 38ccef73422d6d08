#include "sdp.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace help_session {
namespace {

constexpr std::string_view kPrefix = "a=fingerprint:";

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    if (text.empty()) return out;
    const auto end = std::find_if(text.begin(), text.end(), is_space);
    const auto length = static_cast<std::size_t>(end - text.begin());
    out.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool sdp_fingerprint_matches(std::string_view sdp, std::string_view fp) {
  bool matched = false;
  while (!sdp.empty()) {
    const std::size_t end = sdp.find('\n');
    std::string_view line = sdp.substr(0, end);
    sdp.remove_prefix(end == std::string_view::npos ? sdp.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trimmed(line);
    if (!line.starts_with(kPrefix)) continue;
    const auto parts = tokens(line.substr(kPrefix.size()));
    if (parts.size() != 2 || !equal_ignoring_case(parts[0], "sha-256") || !equal_ignoring_case(parts[1], fp))
      return false;
    matched = true;
  }
  return matched;
}

}  // namespace help_session
