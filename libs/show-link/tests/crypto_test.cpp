// The primitives against their RFCs' published values.
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "show_link/crypto/blake2s.hpp"
#include "show_link/crypto/chacha_poly.hpp"
#include "show_link/crypto/random.hpp"
#include "show_link/crypto/x25519.hpp"

namespace show_link::crypto {
namespace {

using testing::from_hex;
using testing::key_from_hex;
using testing::text_bytes;
using testing::to_hex;

// RFC 8439 section 2.8.2.
constexpr std::string_view kSunscreen =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be "
    "it.";
// The ciphertext, as long as the text at 114 bytes, followed by the 16-byte tag on the last line.
constexpr std::string_view kSunscreenSealed =
    "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b"
    "1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
    "3ff4def08e4b7a9de576d26586cec64b6116"
    "1ae10b594f09e26a7e902ecbd0600691";

// Inputs shared by the tests below; gtest builds a new fixture for each test, so a change in one
// cannot reach another.
struct Rfc8439 : ::testing::Test {
  Key key = key_from_hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
  Nonce nonce{0x07, 0x00, 0x00, 0x00, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
  std::vector<std::uint8_t> ad = from_hex("50515253c0c1c2c3c4c5c6c7");
};

TEST_F(Rfc8439, SealsAndOpensTheSunscreenText) {
  const auto sealed = seal(key, nonce, ad, text_bytes(kSunscreen));
  ASSERT_TRUE(sealed);
  EXPECT_EQ(to_hex(*sealed), kSunscreenSealed);
  const auto opened = open(key, nonce, ad, *sealed);
  ASSERT_TRUE(opened);
  EXPECT_EQ(std::string(opened->begin(), opened->end()), kSunscreen);
}

TEST_F(Rfc8439, AnyChangeFailsToOpen) {
  const auto sealed = from_hex(kSunscreenSealed);
  // Of the 130 bytes, positions 0 and 65 fall in the ciphertext and 129 in the tag, so damage to
  // either part must be caught.
  for (const std::size_t at : {std::size_t{0}, sealed.size() / 2, sealed.size() - 1}) {
    auto tampered = sealed;
    tampered[at] ^= 0x01;
    EXPECT_FALSE(open(key, nonce, ad, tampered)) << "byte " << at;
  }
  auto other_ad = ad;
  // The associated data is not part of the sealed bytes, yet the tag covers it: 50 turned into D0
  // must fail as well.
  other_ad[0] ^= 0x80;
  EXPECT_FALSE(open(key, nonce, other_ad, sealed));
  EXPECT_FALSE(open(key, noise_nonce(7), ad, sealed));
  // One byte short of a tag: input too short to hold one must be refused, not read past its end.
  EXPECT_FALSE(open(key, nonce, ad, std::span(sealed).first(kTagSize - 1)));
}

TEST(NoiseNonce, IsFourZeroBytesThenTheCounterLittleEndian) {
  // Each byte of the counter differs, so a wrong byte order or a misplaced half would show: the
  // lowest byte, 08, comes right after the four zeros.
  EXPECT_EQ(to_hex(noise_nonce(0x0102030405060708)), "000000000807060504030201");
  EXPECT_EQ(to_hex(noise_nonce(1)), "000000000100000000000000");
}

TEST(ChaChaPoly, EmptyPlaintextSealsToATagAlone) {
  const Key key{};
  // Passes a plain counter where the fixture tests pass a whole nonce.
  const auto sealed = seal(key, 0, {}, {});
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->size(), kTagSize);
  const auto opened = open(key, 0, {}, *sealed);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->empty());
  // Even with nothing encrypted, the tag depends on the counter, so a message sealed under 0 does
  // not open under 1.
  EXPECT_FALSE(open(key, 1, {}, *sealed));
}

TEST(Blake2s, Rfc7693Abc) {
  EXPECT_EQ(to_hex(blake2s(text_bytes("abc"))), "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
  // The two-argument form hashes its parts as one run of bytes, so where the input is split makes
  // no difference.
  EXPECT_EQ(blake2s(text_bytes("a"), text_bytes("bc")), blake2s(text_bytes("abc")));
}

TEST(X25519, Rfc7748KeyPairsAndSharedSecret) {
  const Key alice = key_from_hex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
  const Key bob = key_from_hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  const Key alice_public = key_from_hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  const Key bob_public = key_from_hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const Key shared = key_from_hex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

  EXPECT_EQ(x25519_public(alice), alice_public);
  EXPECT_EQ(x25519_public(bob), bob_public);
  // Each side combines its own secret with the other's public key, and both must reach the same
  // value.
  EXPECT_EQ(x25519(alice, bob_public), shared);
  EXPECT_EQ(x25519(bob, alice_public), shared);
}

TEST(X25519, LowOrderPeerKeysAreRefused) {
  // Points of small order give the all-zero secret, which must never be used.
  const Key secret = key_from_hex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
  Key one{};
  one[0] = 1;
  // Keys are little-endian, so these two are the coordinates 0 and 1. The result must be empty,
  // not a key of zeros that a caller could go on to use.
  for (const Key& point : {Key{}, one}) EXPECT_FALSE(x25519(secret, point));
}

TEST(Random, FillsTheWholeBuffer) {
  // 64 zero bytes from a working source would be a 2^-512 event.
  std::array<std::uint8_t, 64> first{};
  // A second draw catches a source that fills the buffer but repeats the same bytes on every call.
  std::array<std::uint8_t, 64> second{};
  ASSERT_TRUE(random_bytes(first));
  ASSERT_TRUE(random_bytes(second));
  EXPECT_NE(first, (std::array<std::uint8_t, 64>{}));
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace show_link::crypto
