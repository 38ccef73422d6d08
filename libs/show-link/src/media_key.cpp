#include "show_link/media/key.hpp"

#include "hex.hpp"
#include "show_link/crypto/random.hpp"

namespace show_link::media {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<MediaKey, std::error_code> MediaKey::random() {
  Bytes bytes{};
  if (auto drawn = crypto::random_bytes(bytes); !drawn) return std::unexpected(drawn.error());
  return MediaKey(bytes);
}

std::string MediaKey::hex() const { return lower_hex(bytes_); }

std::optional<MediaKey> MediaKey::from_hex(std::string_view text) {
  if (text.size() != 2 * kSize) return std::nullopt;
  Bytes bytes{};
  for (std::size_t i = 0; i < kSize; ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return MediaKey(bytes);
}

}  // namespace show_link::media
