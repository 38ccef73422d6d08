// The studio's identity and the key identifier.
#include "show_link/rendezvous/noise/identity.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"
#include "show_link/peer/key_id.hpp"

namespace show_link {
namespace {

using rendezvous::noise::Identity;

TEST(KeyId, FirstEightBytesInLowerCaseHex) {
  crypto::Key key{};
  // The filler appears nowhere in the expected text, so a byte taken from beyond the first eight
  // would be seen.
  key.fill(0xEE);
  // Values below 0x10 check that each byte gives two digits, and those with letters check the
  // lower case.
  const std::uint8_t head[] = {0x00, 0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C, 0xFF};
  std::copy(std::begin(head), std::end(head), key.begin());
  EXPECT_EQ(peer::key_id(key), "000102030a0b0cff");
  // Index 8 is the first byte outside the identifier.
  key[8] = 0x11;
  EXPECT_EQ(peer::key_id(key), "000102030a0b0cff") << "whatever the other 24 bytes are";
}

TEST(Identity, FromSecretGivesTheX25519PublicKey) {
  // RFC 7748 section 6.1, Alice.
  const auto secret = testing::from_hex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
  const auto identity = Identity::from_secret(secret);
  ASSERT_TRUE(identity);
  EXPECT_EQ(testing::to_hex(identity->public_key), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  // The secret is kept as given. X25519 clears some of its bits while computing (the first byte
  // 0x77 counts as 0x70), but that must not show in the stored value.
  EXPECT_EQ(testing::to_hex(identity->secret), testing::to_hex(secret));
}

TEST(Identity, FromSecretRefusesAnythingButThirtyTwoBytes) {
  // 31 and 33 are the nearest wrong sizes; short input is not padded and long input is not cut.
  for (const std::size_t size : {0, 31, 33, 64})
    EXPECT_FALSE(Identity::from_secret(std::vector<std::uint8_t>(size, 5)));
}

TEST(Identity, GeneratedIdentitiesAreFreshAndRebuildFromTheirSecret) {
  const Identity first = Identity::generate();
  const Identity second = Identity::generate();
  EXPECT_NE(first.secret, second.secret);
  // Compares the whole identity, public key included, so storing the secret is enough to get it
  // back. An error result would compare as unequal.
  EXPECT_EQ(Identity::from_secret(first.secret), first);
  EXPECT_EQ(Identity::from_secret(second.secret), second);
}

}  // namespace
}  // namespace show_link
