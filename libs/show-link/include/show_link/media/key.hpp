#pragma once
// The 32-byte key that seals the Stage machine's sound stream. It lives only
// in memory; in JSON it is 64 hexadecimal digits, two per byte in byte order.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "json/json.hpp"

namespace show_link::media {

class MediaKey {
 public:
  static constexpr std::size_t kSize = 32;
  using Bytes = std::array<std::uint8_t, kSize>;

  MediaKey() = default;  // all zero; a key for use comes from `random`
  explicit MediaKey(const Bytes& bytes) : bytes_(bytes) {}

  // A fresh key from the system's secure random source (getrandom(2)). Its
  // failure is handed back: no key may be used that is not random.
  static std::expected<MediaKey, std::error_code> random();

  // 64 lower-case hexadecimal digits.
  std::string hex() const;
  // Exactly 64 hexadecimal digits, in either case; anything else gives none.
  static std::optional<MediaKey> from_hex(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  friend bool operator==(const MediaKey&, const MediaKey&) = default;

 private:
  Bytes bytes_{};
};

// Field codec: a key is read from its hex string and written as one.
struct MediaKeyText {
  static constexpr std::string_view kRefused = "media key is 64 hex digits";

  template <typename Source>
  bool read(Source& s, MediaKey& out) const {
    std::string text;
    if (!json::read_next(s, text)) return false;
    const auto key = MediaKey::from_hex(text);
    if (!key) return s.fail(kRefused);
    out = *key;
    return true;
  }
  json::Value to_value(const MediaKey& key) const { return json::Value(key.hex()); }
};

}  // namespace show_link::media
