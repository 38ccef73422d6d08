#include "base64url.hpp"

#include "base/base64.hpp"

namespace help_proto {

std::optional<std::string> decode_base64url(std::string_view text, std::size_t max_bytes) {
  // Every 4 characters give 3 bytes; a text that would give more is refused unread.
  if (text.size() / 4 * 3 + (text.size() % 4) * 3 / 4 > max_bytes) return std::nullopt;
  auto bytes = base::base64url_decode_unpadded(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace help_proto
