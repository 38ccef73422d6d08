// Which gifters make a face, and when two faces are one gifter.
#include "recent_gifters/face.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "avatar_url.hpp"

namespace recent_gifters {
namespace {

using recent_gifters_test::kAvatar;

// `count` copies of a two-byte letter.
std::string letters(std::size_t count) {
  std::string text;
  // Each letter is one character but two bytes, so 64 of them take 128 bytes. A limit counted in
  // bytes would wrongly refuse that name.
  for (std::size_t i = 0; i < count; ++i) text += "\xc3\xa9";  // é
  return text;
}

// An allowed avatar link of exactly `bytes` bytes.
std::string avatar_of(std::size_t bytes) {
  std::string url = "https://p16-sign.tiktokcdn.com/";
  // Pads the path with "a" up to the wanted size. A size below the length of the prefix would cut
  // the address itself.
  url.resize(bytes, 'a');
  return url;
}

TEST(FaceOf, RulesOfNameHandleAndAvatar) {
  struct Case {
    std::string what;
    std::string name, handle, avatar;
    std::optional<Face> face;
  };
  // Limits come in pairs, the last accepted value and the first refused one: 1024 and 1025 bytes,
  // 64 and 65 letters. The practice viewer's handle carries an at sign, so it is recognised only
  // after that is dropped; the same text as a name is allowed.
  const std::vector<Case> cases = {
      {"a plain gifter", "Ana", "ana", kAvatar, Face{"Ana", "ana", kAvatar}},
      {"at signs and blanks around the handle", " Ana\u00a0", " @@ana ", kAvatar, Face{"Ana", "ana", kAvatar}},
      {"only at signs and no name", "", "@@@", kAvatar, std::nullopt},
      {"only a name", "Ana", "", kAvatar, Face{"Ana", "", kAvatar}},
      {"blanks only", " \t", " ", kAvatar, std::nullopt},
      {"http avatar", "Ana", "ana", "http://p16-sign.tiktokcdn.com/a.webp", std::nullopt},
      {"avatar with a port", "Ana", "ana", "https://p16-sign.tiktokcdn.com:444/a.webp", std::nullopt},
      {"avatar off the list", "Ana", "ana", "https://elsewhere.example/a.webp", std::nullopt},
      {"empty avatar", "Ana", "ana", "", std::nullopt},
      {"avatar of 1024 bytes", "Ana", "ana", avatar_of(1024), Face{"Ana", "ana", avatar_of(1024)}},
      {"avatar of 1025 bytes", "Ana", "ana", avatar_of(1025), std::nullopt},
      {"name of 64 two-byte letters", letters(64), "", kAvatar, Face{letters(64), "", kAvatar}},
      {"name of 65 two-byte letters", letters(65), "", kAvatar, std::nullopt},
      {"handle of 65 two-byte letters", "Ana", letters(65), kAvatar, std::nullopt},
      {"a practice viewer's handle", "Luna", "@luna-beats42", kAvatar, std::nullopt},
      {"a practice viewer's pattern as a name only", "luna-beats42", "", kAvatar, Face{"luna-beats42", "", kAvatar}},
  };
  // Comparing the whole optional checks the trimmed name and handle and the untouched link, not
  // just whether a face came out.
  for (const Case& c : cases) EXPECT_EQ(Face::of(c.name, c.handle, c.avatar), c.face) << c.what;
}

TEST(SameGifter, HandlesWhenBothHaveOneElseNames) {
  const Face with_handle{"Ana", "ana", kAvatar};
  // Equal handles decide even though the names differ.
  EXPECT_TRUE(same_gifter(with_handle, Face{"Other", "ana", kAvatar}));
  EXPECT_FALSE(same_gifter(with_handle, Face{"Ana", "ANA", kAvatar}));  // case counts
  // One side has no handle, so the names are compared, and there too case counts: "ana" is not
  // "Ana".
  EXPECT_TRUE(same_gifter(with_handle, Face{"Ana", "", kAvatar}));
  EXPECT_FALSE(same_gifter(with_handle, Face{"ana", "", kAvatar}));
}

}  // namespace
}  // namespace recent_gifters
