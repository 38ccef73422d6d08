/*
 * Looks up response headers by name, ignoring ASCII case, and reads the body length from them.
 */
#include <algorithm>
#include <charconv>

#include "api/http.hpp"

namespace api::http {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

// Searches from the back, so the last of several equal names wins.
std::optional<std::string> Head::header(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (same_name(it->first, name)) return it->second;
  return std::nullopt;
}

std::optional<std::uint64_t> Head::content_length() const {
  const auto text = header("Content-Length");
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  // The whole value must be digits: "1024" gives 1024, while "10, 10", "-1" and an overflowing
  // number give none.
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return length;
}

}  // namespace api::http
