// The media key and the ask for the Stage machine's sound.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "reading.hpp"
#include "show_link/media/ask.hpp"

namespace show_link::testing {
namespace {

using media::MediaAsk;
using media::MediaKey;

// Bytes 0 to 30 hold their own index, so a byte read into the wrong place changes the key. Byte 31
// breaks the run with 0xAB, whose two hex digits are both letters, which the mixed-case row needs.
MediaKey counting_key() {
  MediaKey::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  bytes[31] = 0xAB;
  return MediaKey(bytes);
}

// The hex of counting_key(): bytes 0 to 30, then ab.
std::string counting_hex() {
  // Built apart from MediaKey::hex(), so the two can check each other. The width of two keeps the
  // leading zero of bytes below 16: 31 bytes give 62 digits, and "ab" makes 64.
  std::string hex;
  for (int i = 0; i < 31; ++i) hex += fmt::format("{:02x}", i);
  return hex + "ab";
}

// The key goes in as raw JSON, so a caller quotes it with as_string() or passes a bare 5, null or
// array to test the type check.
std::string ask_with_key(std::string_view key) {
  return R"({"t":"media","key":)" + std::string(key) + R"(,"port":7000})";
}
std::string as_string(std::string_view s) { return "\"" + std::string(s) + "\""; }

TEST(MediaKey, ReadFromHexInEitherCase) {
  const std::string hex = counting_hex();
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string mixed = hex;
  // Digit 62 is the high half of byte 31, so that byte reads "Ab", with both cases in one byte.
  mixed[62] = 'A';
  const Msg ask{MediaAsk{counting_key(), 7000}};
  const std::string refused = "media key is 64 hex digits";
  // A string of the wrong form gives the key's own message, while a value that is not a string
  // gives the general type error. The rows with "0x", "g", the two-byte character and the leading
  // blank stay at 64 bytes, so a length check alone would let them through.
  const std::vector<ReadCase> rows = {
      {ask_with_key(as_string(hex)), ask},
      {ask_with_key(as_string(upper)), ask},
      {ask_with_key(as_string(mixed)), ask},
      {ask_with_key(as_string(hex.substr(1))), fails(refused)},
      {ask_with_key(as_string(hex + "0")), fails(refused)},
      {ask_with_key(as_string("")), fails(refused)},
      {ask_with_key(as_string("0x" + hex.substr(2))), fails(refused)},
      {ask_with_key(as_string(hex.substr(0, 63) + "g")), fails(refused)},
      {ask_with_key(as_string(hex.substr(0, 62) + "\xc3\xa9")), fails(refused)},  // 64 bytes, 63 characters
      {ask_with_key(as_string(" " + hex.substr(1))), fails(refused)},
      {ask_with_key("5"), fails("invalid type: integer `5`, expected a string")},
      {ask_with_key("null"), fails("invalid type: null, expected a string")},
      {ask_with_key("[" + as_string(hex) + "]"), fails("invalid type: sequence, expected a string")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

TEST(MediaKey, WrittenAsLowerCaseHex) {
  EXPECT_EQ(counting_key().hex(), counting_hex());
  EXPECT_EQ(MediaKey().hex(), std::string(64, '0'));
  EXPECT_EQ(MediaKey::from_hex(counting_hex()), counting_key());
}

TEST(MediaKey, RandomKeysDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const auto key = MediaKey::random();
    // Stops the test before a failed result is dereferenced below.
    ASSERT_TRUE(key) << key.error().message();
    EXPECT_NE(*key, MediaKey());
    seen.insert(key->hex());
  }
  // The set drops repeats, so a size below 8 means that two draws gave the same key.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(MediaAsk, KeysAndDefaults) {
  const std::string key = as_string(counting_hex());
  // The numbers sit on both sides of their limits: port 65535 reads and 65536 does not, and rcvbuf
  // stops at 4294967295. "audio" and "video" read as false when left out, but a null "audio" is an
  // error, not an absence. The unknown "x" is skipped, while a second "port" is refused.
  const std::vector<ReadCase> rows = {
      {R"({"t":"media","key":)" + key + R"(,"port":65535,"audio":true,"video":false,"rcvbuf":4294967295})",
       Msg{MediaAsk{counting_key(), 65535, true, false, 4294967295u}}},
      {R"({"port":7000,"t":"media","rcvbuf":8,"key":)" + key + R"(,"x":1})",
       Msg{MediaAsk{counting_key(), 7000, false, false, 8}}},
      {R"({"t":"media","key":)" + key + R"(,"port":65536})", fails("invalid value: integer `65536`, expected u16")},
      {R"({"t":"media","key":)" + key + R"(,"port":7000,"rcvbuf":4294967296})",
       fails("invalid value: integer `4294967296`, expected u32")},
      {R"({"t":"media","port":7000})", fails("missing field `key`")},
      {R"({"t":"media","key":)" + key + "}", fails("missing field `port`")},
      {R"({"t":"media","key":)" + key + R"(,"port":1,"port":2})", fails("duplicate field `port`")},
      {R"({"t":"media","key":)" + key + R"(,"port":1,"audio":null})", fails("invalid type: null, expected a boolean")},
  };
  for (const ReadCase& row : rows) expect_reads(row);
}

}  // namespace
}  // namespace show_link::testing
