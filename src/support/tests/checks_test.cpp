#include "support/checks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/photo_mime.hpp"

namespace support {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A PNG signature followed by zeros up to `size` bytes.
Bytes png_of_size(std::size_t size) {
  Bytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bytes.resize(size);
  return bytes;
}

TEST(CheckText, TrimsAndCountsScalarValues) {
  EXPECT_EQ(check_text("  hello there \n"), "hello there");
  EXPECT_EQ(check_text("\u3000a  b\u2003"), "a  b") << "Unicode white space trimmed, inner blanks kept";
  EXPECT_EQ(check_text(" " + std::string(4000, 'x') + " "), std::string(4000, 'x'));

  for (const std::string& refused : {std::string(""), std::string(" \t\n\u00a0"), std::string(4001, 'x')}) {
    const auto checked = check_text(refused);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().code, "bad_request");
  }
  EXPECT_EQ(check_text(std::string(4001, 'x')).error().message, "That message is too long. Make it shorter.");
  EXPECT_EQ(check_text(" ").error().message, "Type a message first.");

  // "e" with a combining acute accent is one character on screen but two scalar values.
  std::string accents;
  for (int i = 0; i < 2000; ++i) accents += "e\u0301";
  EXPECT_TRUE(check_text(accents));
  EXPECT_FALSE(check_text(accents + "x"));
}

TEST(CheckPhoto, SizeComesFirstThenTheSignature) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::string_view> code;
  } cases[] = {
      {"a PNG of exactly 5 MiB", png_of_size(5'242'880), std::nullopt},
      {"a PNG one byte over", png_of_size(5'242'881), "too_large"},
      {"no photo one byte over", Bytes(5'242'881, 'x'), "too_large"},
      {"two bytes", {0xFF, 0xD8}, "bad_file"},
      {"GIF88a", bytes_of("GIF88a"), "bad_file"},
      {"GIF89a", bytes_of("GIF89a"), std::nullopt},
      {"seven bytes of a PNG start", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, "bad_file"},
      {"WebP marks in 11 bytes", bytes_of(std::string_view("RIFF\0\0\0\0WEB", 11)), "bad_file"},
      {"WebP marks in 12 bytes", bytes_of(std::string_view("RIFF\0\0\0\0WEBP", 12)), std::nullopt},
      {"a JPEG start", {0xFF, 0xD8, 0xFF}, std::nullopt},
      {"nothing", {}, "bad_file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto checked = check_photo(c.bytes);
    EXPECT_EQ(checked ? std::nullopt : std::optional<std::string>(checked.error().code), c.code);
  }
}

TEST(PhotoMime, KindsAreToldFromTheFirstBytesAlone) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0x3B};
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::string_view> kind;
  } cases[] = {
      {"two bytes of a JPEG start", {0xFF, 0xD8}, std::nullopt},
      {"three bytes that are not FF D8 FF", {0xFF, 0xD8, 0x00}, std::nullopt},
      {"three bytes FF D8 FF", {0xFF, 0xD8, 0xFF}, "image/jpeg"},
      {"the PNG signature alone", png_of_size(8), "image/png"},
      {"seven bytes of the PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, std::nullopt},
      {"RIFF and WEBP in twelve bytes", bytes_of(std::string_view("RIFF\0\0\0\0WEBP", 12)), "image/webp"},
      {"RIFF with another form", bytes_of(std::string_view("RIFF\0\0\0\0WAVE", 12)), std::nullopt},
      {"a GIF 89a", gif, "image/gif"},
      {"a GIF 87a start", bytes_of("GIF87a"), "image/gif"},
      {"five bytes of a GIF start", bytes_of("GIF89"), std::nullopt},
      {"GIF88a", bytes_of("GIF88a"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(photo_mime(c.bytes), c.kind);
  }
}

TEST(ImageLink, OnlyOnePictureOnTheSiteHost) {
  const std::pair<std::string, bool> cases[] = {
      {"https://zarnell.app/api/chat/image/abc-123", true},
      {"https://zarnell.app:443/api/chat/image/abc-123", true},
      {"https://zarnell.app/api/chat/image/abc-123?size=big#top", true},
      {"HTTPS://ZARNELL.APP/api/chat/image/abc-123", true},
      {"https://zarnell.app/api/chat/other/../image/abc-123", true},
      {"https://zarnell.app/api/chat/image/" + std::string(64, 'a'), true},
      {"http://zarnell.app/api/chat/image/abc-123", false},
      {"https://zarnell.app:8443/api/chat/image/abc-123", false},
      {"https://someone@zarnell.app/api/chat/image/abc-123", false},
      {"https://:pw@zarnell.app/api/chat/image/abc-123", false},
      {"https://zarnell.app/api/chat/image/abc-123/more", false},
      {"https://zarnell.app/api/chat/image/abc_123", false},
      {"https://zarnell.app/api/chat/image/" + std::string(65, 'a'), false},
      {"https://zarnell.app/api/chat/image/", false},
      {"https://api.zarnell.app/api/chat/image/abc-123", false},
      {"https://zarnell.app.evil.example/api/chat/image/abc-123", false},
      {"/api/chat/image/abc-123", false},
      {"", false},
  };
  for (const auto& [link, ok] : cases) EXPECT_EQ(image_link_ok(link), ok) << link;
}

}  // namespace
}  // namespace support
