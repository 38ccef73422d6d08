// Signatures that satisfy a lax Ed25519 check but must not pass here, and key
// lists whose first key cannot even be decoded.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "help_proto/testing/signer.hpp"
#include "help_proto/verify.hpp"

namespace help_proto {
namespace {

using testing::KeyPair;

constexpr std::string_view kMessage = "mtofsam-uvax-bdbqz-x2\n{}";

// The group order L, little-endian.
constexpr std::array<unsigned char, 32> kOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                  0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// The identity point's encoding: y = 1.
PublicKey identity() {
  PublicKey key{};
  key[0] = 1;
  return key;
}

// y = 2 has no x on the curve: these bytes are not a point at all.
PublicKey not_a_point() {
  PublicKey key{};
  key[0] = 2;
  return key;
}

TEST(StrictVerification, AllIdentityForgeryIsRefused) {
  // R the identity and S = 0 satisfy the equation for the identity key and any message.
  std::string sig(64, '\0');
  sig[0] = 1;
  EXPECT_EQ(check({identity()}, kMessage, testing::base64url(sig)).error(), Error::BadSignature);
}

TEST(StrictVerification, ScalarWithTheOrderAddedIsRefused) {
  const KeyPair signer = KeyPair::make();
  std::string sig = signer.sign(kMessage);
  ASSERT_TRUE(check({signer.pub}, kMessage, testing::base64url(sig)).has_value());
  // S + L is the same scalar modulo L, so only the canonical-S rule tells them apart.
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = static_cast<unsigned char>(sig[32 + i]) + kOrder[i] + carry;
    sig[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  ASSERT_EQ(carry, 0u) << "S + L must still fit in 32 bytes";
  EXPECT_EQ(check({signer.pub}, kMessage, testing::base64url(sig)).error(), Error::BadSignature);
}

TEST(StrictVerification, KeyThatIsNotAPointIsSkipped) {
  const KeyPair signer = KeyPair::make();
  const std::string sig = testing::base64url(signer.sign(kMessage));
  EXPECT_TRUE(check({not_a_point(), signer.pub}, kMessage, sig).has_value());
  EXPECT_EQ(check({not_a_point()}, kMessage, sig).error(), Error::BadSignature);
}

TEST(StrictVerification, ChangedMessageIsRefused) {
  const KeyPair signer = KeyPair::make();
  const std::string sig = testing::base64url(signer.sign(kMessage));
  EXPECT_EQ(check({signer.pub}, "mtofsam-uvax-bdbqz-x2\n{ }", sig).error(), Error::BadSignature);
}

TEST(StrictEncoding, ASignatureHasOneSpelling) {
  const KeyPair signer = KeyPair::make();
  // A message whose signature text holds a "_", the character a lax decoder
  // also reads from any byte 0x80 to 0xFF.
  std::string message, sig;
  for (int i = 0; sig.find('_') == std::string::npos; ++i) {
    message = std::string(kMessage) + std::to_string(i);
    sig = testing::base64url(signer.sign(message));
  }
  ASSERT_TRUE(check({signer.pub}, message, sig).has_value());
  for (const char stranger : {'\xC9', '\x80', '\xFF', '\xDF'}) {
    std::string respelled = sig;
    respelled[respelled.find('_')] = stranger;
    EXPECT_EQ(check({signer.pub}, message, respelled).error(), Error::BadEncoding);
  }
}

TEST(SignedBytes, LabelLineFeedAndPayloadUnchanged) {
  EXPECT_EQ(signed_bytes("jpcvmce-uvve-icy-b4", " {\"a\":1}\n"), "jpcvmce-uvve-icy-b4\n {\"a\":1}\n");
}

}  // namespace
}  // namespace help_proto
