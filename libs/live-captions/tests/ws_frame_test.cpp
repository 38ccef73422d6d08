/*
 * Tests the parts of the WebSocket client that need no socket: URL parsing, SHA-1, the accept
 * value, frame encoding and the finishing of a message. Hashes and the accept value are held
 * against published samples. Encoded frames are read back by a small decoder written here, so
 * length form, mask and payload are judged independently of the encoder.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "live_captions/ws/accept.hpp"
#include "live_captions/ws/frame.hpp"
#include "live_captions/ws/url.hpp"

namespace live_captions::ws {
namespace {

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

TEST(ParseUrl, EdgeCases) {
  struct Case {
    std::string_view text;
    std::optional<Url> url;
  };
  // The fields are host, path, port and whether TLS is used. Without a port, wss means 443 and ws
  // means 80; without a path it is "/". The scheme must be in lower case, the port may have one
  // leading plus and runs from 0 to 65535, and an empty host or port is refused.
  const Case cases[] = {
      {"wss://stt.example.com", Url{"stt.example.com", "/", 443, true}},
      {"ws://host:8080/a/b?x=1", Url{"host", "/a/b?x=1", 8080, false}},
      {"wss://host:+8443/x", Url{"host", "/x", 8443, true}},
      {"ws://host", Url{"host", "/", 80, false}},
      {"ws://host:0", Url{"host", "/", 0, false}},
      {"wss://host:65535/", Url{"host", "/", 65535, true}},
      {"ws://a:b@host:81/p", Url{"a:b@host", "/p", 81, false}},  // the last colon holds the port
      {"WSS://host/", std::nullopt},
      {"Ws://host/", std::nullopt},
      {"http://host/", std::nullopt},
      {"wss:/host/", std::nullopt},
      {"wss:///path", std::nullopt},
      {"wss://:443/path", std::nullopt},
      {"wss://host:/path", std::nullopt},
      {"wss://host:+/path", std::nullopt},
      {"wss://host:-/path", std::nullopt},
      {"wss://host:-1/path", std::nullopt},
      {"wss://host:++1/path", std::nullopt},
      {"wss://host:1x/path", std::nullopt},
      {"wss://host:65536/path", std::nullopt},
      {"wss://host: 80/path", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_url(c.text), c.url) << c.text;
}

TEST(Sha1, Fips180Examples) {
  EXPECT_EQ(hex(sha1(bytes_of("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // This text has 56 bytes. With the padding byte and the eight length bytes that makes 65, one
  // more than a block, so a second block is needed.
  EXPECT_EQ(hex(sha1(bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(hex(sha1({})), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(AcceptFor, Rfc6455SampleKey) {
  EXPECT_EQ(accept_for("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

// Reads one frame the way a server does: length forms, mask, payload.
struct Decoded {
  std::uint8_t first = 0;
  // Bytes before the payload, the four mask bytes included when there are any.
  std::size_t header = 0;
  std::vector<std::uint8_t> payload;
};

Decoded decode(const std::vector<std::uint8_t>& frame) {
  Decoded d;
  d.first = frame[0];
  std::uint64_t length = frame[1] & 0x7F;
  std::size_t at = 2;
  // The seven length bits hold the size up to 125. The values 126 and 127 say that the size
  // follows in two or eight bytes, highest byte first: 00 7E gives 126.
  const std::size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
  if (extra) {
    length = 0;
    for (std::size_t i = 0; i < extra; ++i) length = length << 8 | frame[at++];
  }
  std::array<std::uint8_t, 4> key{};
  const bool masked = frame[1] & 0x80;
  if (masked)
    for (auto& k : key) k = frame[at++];
  d.header = at;
  // The key repeats every four bytes, counted from the start of the payload.
  for (std::size_t i = 0; i < length; ++i) d.payload.push_back(frame[at + i] ^ (masked ? key[i % 4] : 0));
  // The announced length must use up the frame exactly, with nothing left over.
  EXPECT_EQ(at + length, frame.size());
  return d;
}

TEST(EncodeFrame, LengthFormsAndMasking) {
  struct Case {
    std::size_t size;
    std::uint8_t length_code;
    std::size_t header;  // with a mask
  };
  // Sizes on both sides of each change of length form. The header is 2 bytes, the longer length
  // and 4 mask bytes: for 65536 that is 2 + 8 + 4 = 14.
  const Case cases[] = {{0, 0, 6}, {125, 125, 6}, {126, 126, 8}, {65535, 126, 8}, {65536, 127, 14}};
  const std::array<std::uint8_t, 4> mask = {0x12, 0x34, 0xAB, 0xFF};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> payload(c.size);
    for (std::size_t i = 0; i < c.size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    // If the encoder cleared the vector or wrote over its start, dropping this byte would shift
    // the frame and the checks below would fail.
    std::vector<std::uint8_t> masked = {0xEE};  // the frame is appended
    encode_frame(opcode::kBinary, payload, mask, masked);
    masked.erase(masked.begin());
    // 0x80 marks the final frame and 2 is the binary opcode.
    EXPECT_EQ(masked[0], 0x82) << c.size;
    EXPECT_EQ(masked[1], 0x80 | c.length_code) << c.size;
    const Decoded d = decode(masked);
    EXPECT_EQ(d.header, c.header) << c.size;
    EXPECT_EQ(d.payload, payload) << c.size;

    std::vector<std::uint8_t> plain;
    encode_frame(opcode::kText, payload, std::nullopt, plain);
    EXPECT_EQ(plain[1], c.length_code) << c.size;
    // Without a mask the header is four bytes shorter: 126 bytes of payload give 8 - 4 + 126 =
    // 130.
    EXPECT_EQ(plain.size(), c.header - 4 + c.size) << c.size;
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), plain.end() - static_cast<std::ptrdiff_t>(c.size)));
  }
  std::vector<std::uint8_t> eight;
  encode_frame(opcode::kBinary, std::vector<std::uint8_t>(65536), std::nullopt, eight);
  EXPECT_EQ(hex(std::span(eight).subspan(2, 8)), "0000000000010000");
}

TEST(Finish, TextMustBeUtf8) {
  EXPECT_EQ(finish(true, {'h', 0xC3, 0xA9}), Message(Text{"h\xC3\xA9"}));
  EXPECT_EQ(finish(false, {0xFF}), Message(Binary{{0xFF}}));
  EXPECT_EQ(finish(true, {0xFF}).error(), WsError::protocol(kTextNotUtf8));
  // 0xC3 opens a two-byte character that never ends, so a cut-off character is refused like a
  // wrong byte.
  EXPECT_EQ(finish(true, {0xC3}).error(), WsError::protocol(kTextNotUtf8));
}

}  // namespace
}  // namespace live_captions::ws
