#pragma once
// A whole command-line argument read as a number, for the programs' options.
#include <charconv>
#include <string_view>

namespace lensport {

template <typename T>
bool parse_number(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace lensport
