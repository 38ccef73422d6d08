/*
 * Seals and opens media datagrams, each a readable little-endian header followed by the encrypted
 * payload. The header supplies the nonce and is bound to the payload as associated data, so both
 * ends must build it byte for byte alike. Outbox numbers and stamps single-fragment messages and
 * passes them to Seal.
 */
#include "show_link/media/datagram.hpp"

#include <algorithm>
#include <cstring>

#include "show_link/media/clock.hpp"

namespace show_link::media {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'S', 'L', 'M', '1'};

template <typename T>
T read_le(std::span<const std::uint8_t> bytes, std::size_t at) {
  T value = 0;
  // The lowest byte comes first: 0x34 0x12 reads as 0x1234. The caller must make sure that
  // sizeof(T) bytes exist from `at`.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[at + i]) << (8 * i));
  return value;
}

template <typename T>
void write_le(std::span<std::uint8_t> bytes, std::size_t at, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Kind fills the top byte, seq bits 16 to 47 and index the low 16 bits: kind 1, seq 2, index 3
// give 0x0100000000020003. Mark, stamp and count are left out, so a sender has to vary one of the
// other three for each datagram under a key.
std::uint64_t nonce_counter(const Header& header) {
  return std::uint64_t{header.kind} << 56 | std::uint64_t{header.seq} << 16 | header.index;
}

std::optional<Datagram> Seal::open(std::span<const std::uint8_t> datagram,
                                   std::span<std::uint8_t, kFragmentMax> plaintext) const {
  // The size test must come first, because the magic comparison and the field reads below do no
  // bounds checks.
  if (datagram.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), datagram.begin()))
    return std::nullopt;
  const Header header{.kind = datagram[4],
                      .mark = datagram[5],
                      .seq = read_le<std::uint32_t>(datagram, 6),
                      .stamp = read_le<std::uint64_t>(datagram, 10),
                      .index = read_le<std::uint16_t>(datagram, 18),
                      .count = read_le<std::uint16_t>(datagram, 20)};
  // Later code indexes by kind and by fragment index and allocates by count, so these bounds have
  // to hold before a header leaves here.
  if (header.kind >= kKinds || header.count < 1 || header.count > kCountMax || header.index >= header.count)
    return std::nullopt;
  if (datagram.size() < kDatagramMin || datagram.size() > kDatagramMax) return std::nullopt;
  const auto opened = crypto::open_into(key_, crypto::noise_nonce(nonce_counter(header)),
                                        datagram.first(kHeaderSize), datagram.subspan(kHeaderSize), plaintext);
  if (!opened) return std::nullopt;
  // The result views the caller's buffer and lasts only until that buffer is reused.
  return Datagram{.header = header, .plaintext = std::span<const std::uint8_t>(plaintext).first(*opened)};
}

std::expected<std::span<const std::uint8_t>, std::string> Seal::seal(const Header& header,
                                                                     std::span<const std::uint8_t> plaintext,
                                                                     std::span<std::uint8_t, kDatagramMax> out) const {
  if (plaintext.size() > kFragmentMax) return std::unexpected(std::string("media payload over 1200 bytes"));
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  out[4] = header.kind;
  out[5] = header.mark;
  write_le(out, 6, header.seq);
  write_le(out, 10, header.stamp);
  write_le(out, 18, header.index);
  write_le(out, 20, header.count);
  // The header must be complete by now: a change to any of its bytes after sealing makes open
  // fail.
  const std::span<const std::uint8_t> ad(out.data(), kHeaderSize);
  const auto sealed =
      crypto::seal_into(key_, crypto::noise_nonce(nonce_counter(header)), ad, plaintext, out.subspan(kHeaderSize));
  if (!sealed) return std::unexpected(sealed.error());
  return std::span<const std::uint8_t>(out).first(kHeaderSize + *sealed);
}

std::expected<std::span<const std::uint8_t>, std::string> Outbox::next(std::span<const std::uint8_t> plaintext) {
  // The number is used up even if sealing fails. The returned view is into buffer_, which the next
  // call overwrites.
  const Header header{.kind = kind_, .mark = 0, .seq = seq_++, .stamp = now_us::now(), .index = 0, .count = 1};
  return seal_.seal(header, plaintext, buffer_);
}

}  // namespace show_link::media
