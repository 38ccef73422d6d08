#include "tls/versions.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/text.hpp"

namespace tls {
namespace {

// An optional "+" then decimal digits only, at most 4,294,967,295.
std::optional<std::uint32_t> unsigned_32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool tested(std::string_view version) {
  const std::size_t first = version.find('.');
  std::string_view major_minor = version;
  if (first != std::string_view::npos) {
    const std::size_t second = version.find('.', first + 1);
    if (second != std::string_view::npos) major_minor = version.substr(0, second);
  }
  return major_minor == "1.40" || major_minor == "1.41";
}

namespace flow {

bool older(std::string_view version) {
  const std::size_t dot = version.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view rest = version.substr(dot + 1);
  const auto major = unsigned_32(base::trim_unicode(version.substr(0, dot)));
  const auto minor = unsigned_32(base::trim_unicode(rest.substr(0, rest.find('.'))));
  if (!major || !minor) return false;
  return *major == 0 || (*major == 1 && *minor < 40);
}

}  // namespace flow
}  // namespace tls
