/*
 * Checks the byte form of the camera messages in both directions: encoded messages must survive
 * decoding, and damaged packets must be refused with an exact error text.
 */
#include "camcore/protocol.hpp"

#include <gtest/gtest.h>

namespace camcore::wire {
namespace {

TEST(Wire, EveryMessageRoundTrips) {
  const Message messages[] = {
      Hello{Role::source},
      Welcome{2, 2},
      Buffer{0x1122334455667788ULL, 1080, 1920, 4352, 0x41524742},
      Frame{7, 123456789012345ULL},
      Taken{3},
      Release{4},
      Forget{5},
      SetFormat{-1},
      Query{},
      Properties{1, 2, 120, 90},
      Refused{-3},
  };
  for (const auto& message : messages) {
    const auto bytes = encode(message);
    EXPECT_LE(bytes.size(), kMaxMessage);
    auto decoded = decode(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->index(), message.index());
    // Comparing the bytes again covers the encoded fields without an equality operator on the
    // message types. It cannot reveal a field that encode itself leaves out.
    EXPECT_EQ(encode(*decoded), bytes);
  }
}

TEST(Wire, RejectsMalformedPackets) {
  auto frame = encode(Frame{1, 2});
  auto hello = encode(Hello{Role::sink});
  auto bad_role = hello;
  bad_role[12] = 9;
  auto bad_magic = hello;
  bad_magic[4] ^= 1;
  auto unknown = frame;
  // Each bad packet is a valid one with a single change, so one check alone can refuse it. This
  // one keeps the 20 bytes of a Frame and changes only the type, which starts at byte 0.
  unknown[0] = 99;
  auto longer = frame;
  longer.push_back(0);
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {{}, "message of 0 bytes is too short"},
      {std::vector<std::uint8_t>(frame.begin(), frame.end() - 1), "message type 4 has 19 bytes, expected 20"},
      {longer, "message type 4 has 21 bytes, expected 20"},
      {unknown, "unknown message type 99"},
      {bad_role, "hello with an unknown role or version"},
      {bad_magic, "hello with an unknown role or version"},
  };
  for (const auto& [bytes, error] : cases) {
    auto decoded = decode(bytes);
    ASSERT_FALSE(decoded) << error;
    EXPECT_EQ(decoded.error(), error);
  }
}

}  // namespace
}  // namespace camcore::wire
