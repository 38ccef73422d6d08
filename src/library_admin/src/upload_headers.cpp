/*
 * Turns the upload's request headers into checked values: a plain lookup, a strict number and a
 * decoded title. Bad input gives an empty string or nullopt, and admin_upload decides which error
 * that becomes.
 */
#include <algorithm>
#include <limits>

#include "base/hex.hpp"
#include "base/text.hpp"
#include "library_admin/admin_upload.hpp"

namespace library_admin {
namespace {

bool readable(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return (c >= ' ' && c <= '~') || c == '\t'; });
}

}  // namespace

std::string header_text(const std::vector<shell::Header>& headers, std::string_view name) {
  // The first match wins. An unreadable value gives the same empty string as a missing header.
  const auto found = std::ranges::find_if(
      headers, [name](const shell::Header& header) { return base::equal_ignoring_ascii_case(header.name, name); });
  if (found == headers.end() || !readable(found->value)) return {};
  return found->value;
}

std::optional<std::uint64_t> still_length(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the sum cannot overflow: after 1844674407370955161 a 5 still
    // fits, a 6 does not.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string form_title(std::string_view text) {
  std::string value;
  for (const char c : text) {
    if (c == '&' || c == '#') break;
    if (c != '\t') value += c;  // tabs go before anything is decoded
  }
  // Decoding follows the cut, so an escaped %26 stays in the title as "&" instead of ending it.
  return base::to_valid_utf8(base::percent_decode(value, base::Plus::blank));
}

}  // namespace library_admin
