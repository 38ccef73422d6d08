/*
 * Checks the Base64 functions in their padded standard form and their unpadded URL-safe form.
 * Known pairs fix the output, round trips cover the byte values, and lists of near misses show
 * that the decoders accept just one spelling of each value.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace {

std::string encode(std::string_view text) {
  return base::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Lengths 0 to 6 cover each remainder modulo 3 twice or more: remainder 1 ends in two padding
// characters, remainder 2 in one, remainder 0 in none.
TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(encode(in), out) << in;
}

TEST(Base64, UsesTheStandardAlphabetForHighBits) {
  // These 24 bits split into the six-bit values 62, 63, 62 and 63, the two places where the
  // standard and URL-safe alphabets differ.
  const std::uint8_t bytes[] = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(base::base64_encode(bytes), "+/+/");
}

// Keeps a refusal apart from an empty result, which is what the empty text decodes to.
std::optional<std::string> decode(std::string_view text) {
  auto bytes = base::base64_decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(Base64Decode, Rfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},          {"Zg==", "f"},         {"Zm8=", "fo"},         {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(decode(in), std::string(out)) << in;
}

TEST(Base64Decode, ReadsEveryByteValueBack) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // The lengths leave remainders 2, 0 and 1 modulo 3, so each kind of last group is read back; the
  // full 256 include every byte value.
  for (std::size_t n : {254u, 255u, 256u}) {
    const std::span<const std::uint8_t> part(all.data(), n);
    EXPECT_EQ(base::base64_decode(base::base64_encode(part)), std::vector<std::uint8_t>(part.begin(), part.end()));
  }
}

// One byte fills two characters with four bits to spare, and those must be zero: "g" is 100000 and
// passes, "h" is 100001 and does not. Two bytes leave two spare bits, which rules out "Zm9="
// beside "Zm8=".
TEST(Base64Decode, RefusesAnythingButTheCanonicalPaddedForm) {
  const std::string_view refused[] = {
      "Zg",        // padding missing
      "Zm8",       // padding missing
      "Zg=",       // padding short
      "Zg===",     // too long
      "Z===",      // a lone character in a group
      "Zh==",      // leftover bits in a one-byte group
      "Zm9=",      // leftover bits in a two-byte group
      "Zm9*",      // a character outside the alphabet
      "Zm 9v",     // white space
      "Zm9-",      // the URL-safe alphabet
      "Zg==Zg==",  // padding inside the text
      "=Zg=",      // padding first
  };
  for (std::string_view text : refused) EXPECT_FALSE(base::base64_decode(text)) << text;
}

TEST(Base64Url, EncodesWithTheUrlSafeAlphabetAndNoPadding) {
  const std::pair<std::vector<std::uint8_t>, std::string_view> cases[] = {
      {{}, ""},
      {{'f'}, "Zg"},
      {{'f', 'o'}, "Zm8"},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{0xfb, 0xff, 0xbf}, "-_-_"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(base::base64url_encode_unpadded(in), out);
    EXPECT_EQ(base::base64url_decode_unpadded(out), in) << out;
  }
}

TEST(Base64Url, ThirtyTwoBytesAreFortyThreeCharactersAndReadBack) {
  std::vector<std::uint8_t> key(32);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(0xE0 + i);
  const std::string text = base::base64url_encode_unpadded(key);
  // 32 bytes are 256 bits: 42 characters carry 252 of them, and one more takes the last four.
  EXPECT_EQ(text.size(), 43u);
  EXPECT_EQ(base::base64url_decode_unpadded(text), key);
}

// Without padding the length alone shows the last group. A lone character holds six bits, too few
// for a byte, so "Z" can never be valid.
TEST(Base64Url, RefusesAnythingButTheCanonicalUnpaddedForm) {
  const std::string_view refused[] = {
      "Zg==",  // padding
      "Z",     // a lone character
      "Zh",    // leftover bits in a one-byte group
      "Zm9",   // leftover bits in a two-byte group
      "+/+/",  // the standard alphabet
      "Zm 9",  // white space
  };
  for (std::string_view text : refused) EXPECT_FALSE(base::base64url_decode_unpadded(text)) << text;
}

}  // namespace
