/*
 * Checks how gifts are gathered into one card per sender and handed out in timed batches. The
 * Lineup tests feed add() with explicit times and ask tick() for the batch at a given time, so
 * every result follows from the numbers in the test. A card comes due once its sender has paused
 * for 2.5 s or once it is 20 s old; a batch normally takes four cards and comes at least 3 s after
 * the last one. The two tests of the size limits also read the log, where refused gifts are
 * reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "showdirector/lineup.hpp"
#include "test_support/log_lines.hpp"

namespace showdirector::lineup {
namespace {

using types::milliseconds;
using types::seconds;
using Batch = std::vector<Shown>;

// Expected batch entry in the same form as Card::text(): shown("ann", "1x Rose") has the text "ann
// sent 1x Rose".
Shown shown(const std::string& user, const std::string& gifts) { return {user, user + " sent " + gifts}; }

TEST(Card, TextListsEveryGiftWithItsCount) {
  struct Case {
    std::vector<GiftCount> gifts;
    std::string text;
  };
  // Each underscore turns into one space, so "__" gives two spaces after the one that already
  // follows "2x".
  const Case cases[] = {
      {{{"Rose", 3}, {"Tiny_Diny", 1}}, "ann sent 3x Rose, 1x Tiny Diny"},
      {{{"Galaxy_Sky", 1}}, "ann sent 1x Galaxy Sky"},
      {{{"__", 2}}, "ann sent 2x   "},
  };
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  for (const Case& c : cases) EXPECT_EQ((Card{"ann", c.gifts, 0, 0}.text()), c.text);
}

TEST(Lineup, MergesASendersGifts) {
  Lineup lineup;
  lineup.add("ann", "Galaxy_Sky", 0, 0);
  lineup.add("ann", "Rose", 2, seconds(1));
  lineup.add("ann", "Galaxy_Sky", 4, seconds(2));
  // Gifts keep the order in which their names first came, so the later Galaxy_Sky raises the first
  // entry from 1 to 5 instead of adding a third.
  lineup.add("Ann", "Rose", 1, seconds(2));  // another sender: names match exactly
  ASSERT_EQ(lineup.cards().size(), 2u);
  EXPECT_EQ(lineup.cards()[0].text(), "ann sent 5x Galaxy Sky, 2x Rose");
  EXPECT_EQ(lineup.cards()[0].first, 0u);
  EXPECT_EQ(lineup.cards()[0].last, seconds(2));
}

TEST(Lineup, CountStopsAtItsMaximum) {
  Lineup lineup;
  lineup.add("ann", "Rose", std::numeric_limits<std::uint32_t>::max() - 1, 0);
  // Plain 32-bit addition would wrap here: max - 1 + 5 comes out as 3.
  lineup.add("ann", "Rose", 5, 0);
  EXPECT_EQ(lineup.cards()[0].gifts[0].count, std::numeric_limits<std::uint32_t>::max());
}

TEST(Lineup, CardIsDueWhenTheSenderPausesAndMakesTheShowQuiet) {
  Lineup lineup;
  lineup.add("ann", "Rose", 1, seconds(10));
  // The last gift came at 10 s, so the pause of 2.5 s is complete at 12.5 s and not a millisecond
  // earlier. The batch then sets the quiet time to its own time plus 2.5 s, which is 15 s.
  EXPECT_EQ(lineup.tick(milliseconds(12'499)), Batch{});
  EXPECT_EQ(lineup.tick(milliseconds(12'500)), Batch{shown("ann", "1x Rose")});
  EXPECT_EQ(lineup.quiet_until(), seconds(15));
  EXPECT_TRUE(lineup.cards().empty());
}

TEST(Lineup, SteadySenderWaitsUntilTheCardIsTwentySecondsOld) {
  Lineup lineup;
  // Ten gifts, 2 s apart: those at 0, 2 and 4 s are Roses, the seven from 6 to 18 s are Hearts. At
  // 20 s the pause is only 2 s, so it is the card's age that makes it due.
  for (Time at = 0; at <= seconds(18); at += seconds(2)) lineup.add("ann", at < seconds(6) ? "Rose" : "Heart", 1, at);
  for (Time now = 0; now < seconds(20); now += milliseconds(500)) ASSERT_EQ(lineup.tick(now), Batch{}) << now;
  EXPECT_EQ(lineup.tick(seconds(20)), Batch{shown("ann", "3x Rose, 7x Heart")});
}

TEST(Lineup, BatchesOfFourWithThreeSecondsBetween) {
  Lineup lineup;
  for (const char* user : {"u0", "u1", "u2", "u3", "u4", "u5"}) lineup.add(user, "Rose", 1, seconds(1));
  const Batch first = {shown("u0", "1x Rose"), shown("u1", "1x Rose"), shown("u2", "1x Rose"), shown("u3", "1x Rose")};
  // All six cards are due at 3.5 s, but the batch takes the four oldest. The other two come at 3.5
  // + 3 = 6.5 s, and that batch moves the quiet time to 6.5 + 2.5 = 9 s.
  EXPECT_EQ(lineup.tick(milliseconds(3500)), first);
  EXPECT_EQ(lineup.tick(milliseconds(6499)), Batch{});
  EXPECT_EQ(lineup.tick(milliseconds(6500)), (Batch{shown("u4", "1x Rose"), shown("u5", "1x Rose")}));
  EXPECT_EQ(lineup.quiet_until(), seconds(9));
}

TEST(Lineup, OldCardsBeyondTheFirstFourJoinTheBatch) {
  Lineup lineup;
  for (const char* user : {"b", "a", "c", "d", "e"}) lineup.add(user, "Rose", 1, 0);
  lineup.add("f", "Rose", 1, seconds(1));
  lineup.add("g", "Rose", 1, seconds(19));
  lineup.add("b", "Rose", 1, milliseconds(19'500));  // still sending, but old
  // Five cards are 20 s old, so all five show although that exceeds four. Card f is due by its
  // pause but not old, and finds no place in a batch that is already full; g has paused for just 1
  // s. Cards come in the order of their first gift, so b leads in spite of its later one.
  EXPECT_EQ(lineup.tick(seconds(20)), (Batch{shown("b", "2x Rose"), shown("a", "1x Rose"), shown("c", "1x Rose"),
                                             shown("d", "1x Rose"), shown("e", "1x Rose")}));
  EXPECT_EQ(lineup.tick(seconds(23)), (Batch{shown("f", "1x Rose"), shown("g", "1x Rose")}));
}

TEST(Lineup, DueCardsWaitForTheSpacing) {
  Lineup lineup;
  lineup.add("ann", "Rose", 1, 0);
  ASSERT_EQ(lineup.tick(milliseconds(2500)).size(), 1u);
  lineup.add("bob", "Rose", 1, milliseconds(2600));
  // Bob's pause ends at 2.6 + 2.5 = 5.1 s, but the last batch at 2.5 s holds the next one back
  // until 5.5 s.
  EXPECT_EQ(lineup.tick(milliseconds(5100)), Batch{}) << "due, but within 3 s of the last batch";
  EXPECT_EQ(lineup.tick(milliseconds(5500)), Batch{shown("bob", "1x Rose")});
}

TEST(Lineup, NothingDueKeepsSpacingAndQuietTime) {
  Lineup lineup;
  lineup.add("ann", "Rose", 1, seconds(10));
  EXPECT_EQ(lineup.tick(seconds(11)), Batch{});
  EXPECT_EQ(lineup.quiet_until(), 0u);
  // Had the empty tick at 11 s counted as a batch, this card would have to wait until 14 s.
  EXPECT_EQ(lineup.tick(milliseconds(12'500)).size(), 1u) << "an empty tick set no spacing";
}

TEST(Lineup, ClearDropsWaitingCardsForGood) {
  Lineup lineup;
  lineup.add("ann", "Rose", 1, 0);
  ASSERT_EQ(lineup.tick(milliseconds(2500)).size(), 1u);
  lineup.add("bob", "Rose", 1, seconds(3));
  lineup.clear();
  EXPECT_EQ(lineup.quiet_until(), seconds(5)) << "the quiet time stays";
  for (Time now = seconds(3); now <= seconds(60); now += milliseconds(500)) EXPECT_EQ(lineup.tick(now), Batch{});
}

// A storm of new senders fills the line-up to what its batches can show;
// the senders already waiting still add to their cards, the rest get none,
// told once until a batch has made room.
TEST(Lineup, AStormOfSendersWaitsNoLongerThanItsBatchesCanShow) {
  test_support::LogLines log;
  Lineup lineup;
  // The integer division puts 100 senders on each millisecond, from 0 to 99 ms. The first 28,
  // viewer 0 to viewer 27, get the cards, all at time 0.
  for (int i = 0; i < 10'000; ++i) lineup.add("viewer " + std::to_string(i), "Rose", 1, milliseconds(i / 100));
  ASSERT_EQ(lineup.cards().size(), Lineup::kMaxCards);
  EXPECT_EQ(lineup.cards().back().user, "viewer 27");
  lineup.add("viewer 0", "Rose", 4, milliseconds(100));
  EXPECT_EQ(lineup.cards().front().text(), "viewer 0 sent 5x Rose");
  EXPECT_EQ(log.take(),
            "show: line-up full at 28 cards of 8 gift names; further gifts get no card until a batch has shown\n");

  const Batch first = lineup.tick(seconds(20));
  EXPECT_EQ(first.size(), Lineup::kMaxCards) << "every card is old: all of them show";
  lineup.add("late", "Rose", 1, seconds(21));
  EXPECT_EQ(lineup.cards().size(), 1u);
  // The card for "late" leaves 27 free places, so 73 of these 100 senders are refused, yet they
  // add a single log line. Taking the log above emptied it, so this count covers the second storm
  // alone.
  for (int i = 0; i < 100; ++i) lineup.add("again " + std::to_string(i), "Rose", 1, seconds(21));
  EXPECT_EQ(lineup.cards().size(), Lineup::kMaxCards);
  EXPECT_EQ(std::ranges::count(log.take(), '\n'), 1) << "told again for the next storm, once";
}

TEST(Lineup, ACardListsAtMostEightGiftNames) {
  test_support::LogLines log;
  Lineup lineup;
  // Gift_0 to Gift_7 fill the card and the other twelve names are refused with one log line
  // between them. A name already listed can still grow, so Gift_0 ends at 1 + 2 = 3.
  for (int i = 0; i < 20; ++i) lineup.add("ann", "Gift_" + std::to_string(i), 1, 0);
  lineup.add("ann", "Gift_0", 2, 0);
  ASSERT_EQ(lineup.cards().size(), 1u);
  EXPECT_EQ(lineup.cards()[0].text(),
            "ann sent 3x Gift 0, 1x Gift 1, 1x Gift 2, 1x Gift 3, 1x Gift 4, 1x Gift 5, 1x Gift 6, 1x Gift 7");
  lineup.add("bob", "Rose", 1, 0);
  EXPECT_EQ(lineup.cards().size(), 2u) << "another sender still gets a card";
  EXPECT_EQ(std::ranges::count(log.take(), '\n'), 1);
}

}  // namespace
}  // namespace showdirector::lineup
