/*
 * Pins the hash to exact 64-bit results, so that a change to the algorithm or to how numbers
 * become bytes makes a test fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "stage_overlay/fingerprint.hpp"

namespace stage_overlay {
namespace {

// Published SipHash-1-3 vectors: key 00 01 .. 0f, message 00 01 .. (n - 1).
TEST(Fingerprint, MatchesPublishedVectors) {
  // SipHash reads its key as two little-endian words, so key bytes 00 to 07 become
  // 0x0706050403020100.
  constexpr std::uint64_t k0 = 0x0706050403020100, k1 = 0x0f0e0d0c0b0a0908;
  std::vector<std::uint8_t> message(64);
  std::iota(message.begin(), message.end(), std::uint8_t{0});
  struct Case {
    std::size_t length;
    std::uint64_t hash;
  };
  // The hash works in words of 8 bytes, so lengths 7, 8 and 15 test a partial word, a full one and
  // a full one with a remainder.
  for (const Case c : {Case{0, 0xabac0158050fc4dc}, Case{1, 0xc9f49bf37d57ca93}, Case{7, 0xd3927d989bb11140},
                       Case{8, 0x369095118d299a8e}, Case{15, 0xd320d86d2a519956}, Case{63, 0x9d199062b7bbb3a8}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(Fingerprint(k0, k1).bytes({message.data(), c.length}).finish(), c.hash);
    // Fed a byte at a time, the hash is the same.
    Fingerprint piecewise(k0, k1);
    for (std::size_t i = 0; i < c.length; ++i) piecewise.u8(message[i]);
    EXPECT_EQ(piecewise.finish(), c.hash);
  }
}

TEST(Fingerprint, UsesTheAllZeroKeyAndLittleEndianNumbers) {
  EXPECT_EQ(Fingerprint().u8(0).finish(), 0x68a914128e01e473u);
  EXPECT_EQ(Fingerprint().text("overlay layer key").finish(), 0x5ec0ed6a8e9133c3u);
  const std::vector<std::uint8_t> one{1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Fingerprint().count(1).finish(), Fingerprint().bytes(one).finish());
  const std::vector<std::uint8_t> half{0, 0, 0, 0x3f};  // 0.5f
  EXPECT_EQ(Fingerprint().f32(0.5f).finish(), Fingerprint().bytes(half).finish());
  // The two zeros compare equal but differ in their sign bit, so the hash must take the bit
  // pattern, not the value.
  EXPECT_NE(Fingerprint().f64(0.0).finish(), Fingerprint().f64(-0.0).finish());
}

}  // namespace
}  // namespace stage_overlay
