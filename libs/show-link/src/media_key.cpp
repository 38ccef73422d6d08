/*
 * Makes media keys from random bytes or from hex text, and writes them as hex. Both ways in return
 * a key only once every byte is filled: from_hex refuses a wrong length or a single bad digit.
 */
#include "show_link/media/key.hpp"

#include "base/hex.hpp"
#include "show_link/crypto/random.hpp"

namespace show_link::media {

std::expected<MediaKey, std::error_code> MediaKey::random() {
  Bytes bytes{};
  if (auto drawn = crypto::random_bytes(bytes); !drawn) return std::unexpected(drawn.error());
  return MediaKey(bytes);
}

std::string MediaKey::hex() const { return base::hex_text(bytes_); }

std::optional<MediaKey> MediaKey::from_hex(std::string_view text) {
  if (text.size() != 2 * kSize) return std::nullopt;
  Bytes bytes{};
  for (std::size_t i = 0; i < kSize; ++i) {
    const auto byte = base::hex_byte(text[2 * i], text[2 * i + 1]);
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
  }
  return MediaKey(bytes);
}

}  // namespace show_link::media
