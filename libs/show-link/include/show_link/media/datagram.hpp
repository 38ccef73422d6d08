#pragma once
// The stage sound's datagrams: a 22-byte header ("SLM1", kind, mark, seq,
// stamp, fragment index and count; integers little-endian) followed by at
// most 1200 bytes of payload sealed with ChaCha20-Poly1305 under the
// stream's media key. The header is the associated data, and the nonce
// counter is kind × 2^56 + seq × 2^16 + index, so no two datagrams of one
// stream share a nonce.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "show_link/crypto/chacha_poly.hpp"
#include "show_link/media/key.hpp"

namespace show_link::media {

inline constexpr std::size_t kHeaderSize = 22;
inline constexpr std::size_t kFragmentMax = 1200;                            // plaintext bytes per datagram
inline constexpr std::size_t kDatagramMin = kHeaderSize + crypto::kTagSize;  // an empty payload: 38
inline constexpr std::size_t kDatagramMax = kDatagramMin + kFragmentMax;     // 1238
inline constexpr std::uint16_t kCountMax = 1024;
inline constexpr std::uint8_t kKinds = 3;

struct Header {
  std::uint8_t kind = 0;  // 0: the studio's hellos; 1: sound
  std::uint8_t mark = 0;  // carried with the message, not interpreted
  std::uint32_t seq = 0;
  std::uint64_t stamp = 0;  // the sender's microseconds
  std::uint16_t index = 0;
  std::uint16_t count = 1;
};

// An opened datagram; the plaintext lies in the buffer given to `Seal::open`.
struct Datagram {
  Header header;
  std::span<const std::uint8_t> plaintext;
};

std::uint64_t nonce_counter(const Header& header);

class Seal {
 public:
  explicit Seal(const MediaKey& key) : key_(key.bytes()) {}

  // Refuses a datagram shorter than a header, without the magic, of a kind
  // above 2, with a count outside 1..1024 or an index not below it, of a
  // length outside 38..1238, or whose tag does not verify, in that order.
  std::optional<Datagram> open(std::span<const std::uint8_t> datagram,
                               std::span<std::uint8_t, kFragmentMax> plaintext) const;

  // The datagram of `header` and `plaintext` (at most 1200 bytes), written
  // into `out`.
  std::expected<std::span<const std::uint8_t>, std::string> seal(const Header& header,
                                                                 std::span<const std::uint8_t> plaintext,
                                                                 std::span<std::uint8_t, kDatagramMax> out) const;

 private:
  crypto::Key key_;
};

// The sending half of one kind: each datagram is one whole message with the
// next seq (from 0, wrapping at 2^32) and the media clock's stamp.
class Outbox {
 public:
  Outbox(const MediaKey& key, std::uint8_t kind) : seal_(key), kind_(kind) {}

  std::expected<std::span<const std::uint8_t>, std::string> next(std::span<const std::uint8_t> plaintext = {});

 private:
  Seal seal_;
  std::array<std::uint8_t, kDatagramMax> buffer_{};
  std::uint32_t seq_ = 0;
  std::uint8_t kind_;
};

}  // namespace show_link::media
