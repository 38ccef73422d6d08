/*
 * Checks how hex text becomes key bytes and that the built-in keys equal the parsed build
 * settings, whether or not the build has any.
 */
#include "help_proto/built_in_keys.hpp"

#include <gtest/gtest.h>

namespace help_proto {
namespace {

// A default build has no keys; a build given them has exactly those.
TEST(BuiltInKeys, ComeFromTheBuildSettings) {
  // Two optionals without a value compare equal, so this also holds in a build without keys.
  EXPECT_EQ(built_in_fix_key(), public_key_from_hex(ZZ_HELP_FIX_KEY_HEX));
  EXPECT_EQ(built_in_desk_key(), public_key_from_hex(ZZ_HELP_DESK_KEY_HEX));
  if (std::string_view(ZZ_HELP_FIX_KEY_HEX).empty()) {
    EXPECT_FALSE(built_in_fix_key().has_value());
  }
  if (std::string_view(ZZ_HELP_DESK_KEY_HEX).empty()) {
    EXPECT_FALSE(built_in_desk_key().has_value());
  }
}

TEST(BuiltInKeys, HexDigitsBecomeKeyBytes) {
  // 8 + 56 digits make the required 64; "Ab" mixes letter case and must still give 0xab.
  const auto key = public_key_from_hex("00ff10Ab" + std::string(56, '0'));
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[0], 0x00);
  EXPECT_EQ((*key)[1], 0xff);
  EXPECT_EQ((*key)[2], 0x10);
  EXPECT_EQ((*key)[3], 0xab);
  EXPECT_FALSE(public_key_from_hex(std::string(63, '0')).has_value());
  // 64 characters long, so only the "g" can cause the refusal.
  EXPECT_FALSE(public_key_from_hex(std::string(62, '0') + "0g").has_value());
  EXPECT_FALSE(public_key_from_hex("").has_value());
}

}  // namespace
}  // namespace help_proto
