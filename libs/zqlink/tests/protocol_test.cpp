/*
 * Pins the wire format down with literal bytes and feeds hellos, whole and damaged, to the parser
 * through a socket pair, with no sender running.
 */
#include "zqlink/protocol.hpp"

#include <gtest/gtest.h>

#include "receiver.hpp"
#include "show_link/net/socket.hpp"

namespace zqlink::protocol {
namespace {

using zqlink::testing::hello;

TEST(Protocol, TheReplyAndTheFrameHeaderAreLaidOutByteForByte) {
  EXPECT_EQ(hello_reply(true), (std::array<std::uint8_t, 7>{'Z', 'Q', 'L', 'K', 1, 0, 0}));
  EXPECT_EQ(hello_reply(false), (std::array<std::uint8_t, 7>{'Z', 'Q', 'L', 'K', 1, 0, 1}));
  // Each field shows its byte order: 1080 is 0x0438, 1920 is 0x0780, and the length 8294400 is
  // 0x007E9000, sent as 00 90 7E 00.
  const auto header = encode_header({kBgra, 1080, 1920, 0x0102030405060708, 1080u * 1920 * 4});
  EXPECT_EQ(header, (std::array<std::uint8_t, 25>{'Z',  'Q',  'F',  'R',  1,    0x38, 0x04, 0,    0,
                                                  0x80, 0x07, 0,    0,    0x08, 0x07, 0x06, 0x05, 0x04,
                                                  0x03, 0x02, 0x01, 0x00, 0x90, 0x7E, 0x00}));
}

TEST(Protocol, AHelloIsReadWithItsOpaqueTail) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint16_t> version;  // none: refused
    std::size_t opaque = 0;
  };
  // Cutting to 5 bytes ends inside the version field; cutting to 12 leaves the 8 fixed bytes and 4
  // of the 10 promised tail bytes.
  auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const Case cases[] = {
      {"version 1 without a tail", hello(1, 0), 1},
      {"another version is still a hello", hello(2, 3), 2, 3},
      {"the longest tail", hello(1, 65535), 1, 65535},
      {"a wrong magic", hello(1, 0, "ZQLX"), std::nullopt},
      {"a short hello", cut(hello(1, 0), 5), std::nullopt},
      {"a tail cut short", cut(hello(1, 10), 12), std::nullopt},
  };
  for (const auto& c : cases) {
    auto [ours, theirs] = *show_link::net::Socket::pair();
    // Nothing reads until this write is over, so the pair's buffers must hold the longest hello, 8
    // + 65535 bytes.
    ASSERT_TRUE(show_link::net::write_all(theirs, c.bytes)) << c.what;
    // Ends the stream, so that a hello cut short fails at once and does not wait for more bytes.
    theirs.shutdown();
    const auto read = read_client_hello(ours);
    ASSERT_EQ(read.has_value(), c.version.has_value()) << c.what;
    if (!read) continue;
    EXPECT_EQ(read->version, *c.version) << c.what;
    EXPECT_EQ(read->opaque.size(), c.opaque) << c.what;
  }
  auto [ours, theirs] = *show_link::net::Socket::pair();
  ASSERT_TRUE(show_link::net::write_all(theirs, hello(1, 0, "HTTP")));
  EXPECT_EQ(read_client_hello(ours).error(), "bad magic");
}

}  // namespace
}  // namespace zqlink::protocol
