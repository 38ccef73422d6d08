/*
 * Checks how a caption view times, keeps and retires words as its lines are updated. Each test
 * feeds whole lines at chosen times and then reads the appearance times or the lists of put-away
 * ids. Successive updates act on the same view, so later expectations depend on the earlier calls.
 */
#include "caption_render/view.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace caption_render {
namespace {

// Far enough from zero that an empty view, whose latest time counts as 0, reads as long idle.
constexpr std::uint64_t kT = 1'000'000'000;

std::vector<std::uint64_t> times(const std::vector<Shown>& words) {
  std::vector<std::uint64_t> out;
  for (const Shown& word : words) out.push_back(word.at);
  return out;
}

TEST(CaptionView, NewWordsComeIn30msApartAndAtMost90msLatePerLine) {
  CaptionView view;
  const std::vector<WordIn> three = {{"a", 1}, {"b", 2}, {"c", 3}};
  const std::vector<WordIn> five = {{"v", 10}, {"w", 11}, {"x", 12}, {"y", 13}, {"z", 14}};
  // The fifth word would be due after 120 ms, but the delay stops at 90, so it appears together
  // with the fourth.
  view.update(three, five, kT);
  EXPECT_EQ(times(view.spoken), (std::vector<std::uint64_t>{kT, kT + 30'000, kT + 60'000}));
  EXPECT_EQ(times(view.translated),
            (std::vector<std::uint64_t>{kT, kT + 30'000, kT + 60'000, kT + 90'000, kT + 90'000}))
      << "the counter starts again for the translated line";
  EXPECT_EQ(view.spoken[1].text, "b");
  EXPECT_EQ(view.spoken[1].id, 2u);
}

TEST(CaptionView, AnEditedWordGetsANewTimeAnUnchangedOneKeepsItsOwn) {
  CaptionView view;
  view.update(std::vector<WordIn>{{"hello", 1}, {"wor", 2}}, {}, kT);
  view.update(std::vector<WordIn>{{"hello", 1}, {"world", 2}, {"again", 3}}, {}, kT + 500'000);
  // Only changed or new words count towards the stagger: the edited one is the first and starts at
  // once, the added one follows 30 ms later, and the unchanged one takes no slot.
  EXPECT_EQ(times(view.spoken), (std::vector<std::uint64_t>{kT, kT + 500'000, kT + 530'000}));
  EXPECT_EQ(view.spoken[1].text, "world");
  // A word that left the line is gone from the screen too.
  view.update(std::vector<WordIn>{{"again", 3}}, {}, kT + 600'000);
  ASSERT_EQ(view.spoken.size(), 1u);
  EXPECT_EQ(view.spoken[0].at, kT + 530'000);
}

TEST(CaptionView, WordsStillFor5600msArePutAwayAndDoNotComeBackWhileTheyStay) {
  CaptionView view;
  const std::vector<WordIn> old = {{"one", 1}, {"two", 2}};
  const std::vector<WordIn> said = {{"uno", 7}};
  view.update(old, said, kT);
  // Idle time runs from the latest word of both lines, here the second spoken one, so the
  // translated word is held until then too.
  const std::uint64_t latest = kT + 30'000;

  // Unchanged words keep their times, so this update does not restart the clock and one
  // microsecond more is enough to put them away.
  view.update(old, said, latest + 5'599'999);
  EXPECT_EQ(view.spoken.size(), 2u) << "still on screen just before the fade ends";
  EXPECT_TRUE(view.gone_spoken.empty());

  view.update(old, said, latest + 5'600'000);
  EXPECT_TRUE(view.empty());
  EXPECT_EQ(view.gone_spoken, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(view.gone_translated, (std::vector<std::uint64_t>{7}));

  // The old words stay in the lines; a new word joins them.
  const std::vector<WordIn> more = {{"one", 1}, {"two", 2}, {"three", 3}};
  // The two old ids are still remembered and are passed over without using up a delay, so the new
  // word starts right away.
  view.update(more, said, latest + 6'000'000);
  ASSERT_EQ(view.spoken.size(), 1u);
  EXPECT_EQ(view.spoken[0].text, "three");
  EXPECT_EQ(view.spoken[0].at, latest + 6'000'000);
  EXPECT_TRUE(view.translated.empty());

  // Once a word leaves the line it is forgotten; back again it shows anew.
  view.update(std::vector<WordIn>{{"two", 2}, {"three", 3}}, {}, latest + 6'100'000);
  EXPECT_EQ(view.gone_spoken, (std::vector<std::uint64_t>{2}));
  EXPECT_TRUE(view.gone_translated.empty());
  // Leaving the second word out of this update clears its id from the remembered list, which lets
  // the next update show it again. The translated word was already forgotten when its line came in
  // empty, so it returns here.
  view.update(std::vector<WordIn>{{"three", 3}}, said, latest + 6'200'000);
  view.update(std::vector<WordIn>{{"two", 2}, {"three", 3}}, said, latest + 6'300'000);
  EXPECT_EQ(view.spoken.size(), 2u);
  EXPECT_EQ(view.translated.size(), 1u);
}

TEST(CaptionView, IdleIsZeroWhenTheLatestWordIsStillAhead) {
  CaptionView view;
  view.update(std::vector<WordIn>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}, {}, kT);
  EXPECT_EQ(view.idle(kT), 0u);
  // The fourth word appears at 90 ms, so 10 ms have passed since then.
  EXPECT_EQ(view.idle(kT + 100'000), 10'000u);
  EXPECT_EQ(CaptionView{}.idle(kT), kT);
}

}  // namespace
}  // namespace caption_render
