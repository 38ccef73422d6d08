// The guest's name, id and join link.
#include <sys/random.h>

#include <array>
#include <cerrno>

#include "base/text.hpp"
#include "podcast_guests/registry.hpp"

namespace podcast_guests {
namespace {

constexpr std::size_t kNameScalars = 40;
constexpr std::size_t kIdBytes = 16;
constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool is_control(std::uint32_t code) { return code <= 0x1F || (code >= 0x7F && code <= 0x9F); }

bool kept_in_url(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

std::string clean_name(const std::optional<std::string>& name) {
  if (!name) return {};
  const std::string printable = base::without_scalars(*name, is_control);
  return std::string(base::trim_unicode_end(base::scalar_prefix(base::trim_unicode(printable), kNameScalars)));
}

bool system_entropy(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

Expected<std::string> new_id(const Entropy& entropy) {
  std::array<std::uint8_t, kIdBytes> bytes{};
  if (!entropy(bytes)) return std::unexpected(api::ApiError::local("no_random", "No system randomness"));
  std::string id;
  id.reserve(2 * kIdBytes);
  for (const std::uint8_t byte : bytes) {
    id += kHex[byte >> 4];
    id += kHex[byte & 0xF];
  }
  return id;
}

std::string guest_url(std::string_view join_url, std::string_view name) {
  std::string url(join_url);
  url += "&mic=1&guest=1";
  if (name.empty()) return url;
  url += "&n=";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept_in_url(byte)) {
      url += c;
    } else {
      url += '%';
      url += kUpperHex[byte >> 4];
      url += kUpperHex[byte & 0xF];
    }
  }
  return url;
}

}  // namespace podcast_guests
