#include "support_state/tee.hpp"

#include <gtest/gtest.h>

namespace support_state {
namespace {

TEST(RingLine, KeepsOnlyTheFirstLine) {
  EXPECT_EQ(ring_line("panic thread=main at=x\nframe 0\nframe 1"), "panic thread=main at=x");
  EXPECT_EQ(ring_line("one\r\ntwo"), "one");
  EXPECT_EQ(ring_line("carriage\r kept"), "carriage\r kept");
  EXPECT_EQ(ring_line(""), "");
}

TEST(RingLine, LongLinesAreCutAtTheLastBlankWithinTheLimit) {
  std::string words;
  while (words.size() < 2500) words += "word ";
  const std::string kept = ring_line(words);
  EXPECT_LE(kept.size(), kLineChars);
  EXPECT_EQ(kept.back(), 'd');
  EXPECT_EQ(words.compare(0, kept.size(), kept), 0);

  EXPECT_EQ(ring_line(std::string(2500, 'x')), "");
  EXPECT_EQ(ring_line(" " + std::string(2500, 'x')), "") << "a blank only at the start does not count";
  EXPECT_EQ(ring_line(std::string(2000, 'x')), std::string(2000, 'x'));
}

TEST(RingLine, CountsCharactersNotBytes) {
  // 1,999 two-byte characters and a blank fit within 2,000 characters.
  std::string text;
  for (int i = 0; i < 1999; ++i) text += "\xC3\xA9";
  text += " tail";
  EXPECT_EQ(ring_line(text), text.substr(0, 1999 * 2));
}

TEST(Tee, RingHoldsTheNewest500Lines) {
  for (int i = 0; i < 520; ++i) tee("line " + std::to_string(i));
  const auto lines = ring_snapshot();
  ASSERT_EQ(lines.size(), kRingLines);
  EXPECT_EQ(lines.front(), "line 20");
  EXPECT_EQ(lines.back(), "line 519");
}

}  // namespace
}  // namespace support_state
