// The two card slots with their life and fades, and the top gifter.
#include <gtest/gtest.h>

#include "show_out/card/slots.hpp"

namespace show_out::card {
namespace {

// Each test has slots and a top gifter of its own.
struct SlotsFixture : ::testing::Test {
  Cards cards;
};

constexpr std::uint64_t kSet = 1'700'000'000'000;

TEST_F(SlotsFixture, ACardFadesInAndOutOverItsLife) {
  const Card card = place("Thank you!", false);
  set(cards, card, kSet);
  struct Case {
    std::uint64_t age;
    float fade;
  };
  // A life of 2500 ms with 250 ms of fade at each end: age 125 gives 125 / 250 = 0.5, and age 2499
  // has 1 ms left, so 1 / 250 = 0.004.
  const std::vector<Case> cases{{0, 0.0f},    {125, 0.5f},   {250, 1.0f},  {1000, 1.0f},
                                {2250, 1.0f}, {2375, 0.5f}, {2499, 0.004f}};
  for (const auto& c : cases) {
    const auto got = shown(cards, Slot::Normal, kSet + c.age);
    ASSERT_TRUE(got) << "age " << c.age;
    EXPECT_EQ(got->card, card);
    EXPECT_EQ(got->set_ms, kSet);
    EXPECT_FLOAT_EQ(got->fade, c.fade) << "age " << c.age;
  }
  EXPECT_FALSE(shown(cards, Slot::Normal, kSet + 2500));
  // The time asked for is back inside the card's life, so none here means the call before removed
  // the card, not merely hid it.
  EXPECT_FALSE(shown(cards, Slot::Normal, kSet)) << "the slot was emptied";
}

TEST_F(SlotsFixture, AClockGoingBackwardsKeepsTheCardAtAgeZero) {
  set(cards, place("Thank you!", false), kSet);
  // A plain unsigned subtraction would wrap to a huge age and end the card; the age is held at 0
  // instead, and the card stays in its slot.
  const auto got = shown(cards, Slot::Normal, kSet - 60'000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->fade, 0.0f);
  EXPECT_TRUE(shown(cards, Slot::Normal, kSet + 125));
}

TEST_F(SlotsFixture, BothSlotsShowTogetherAndClearTogether) {
  heard_gift(cards, "luna", 500);
  // set takes no slot, so the flag given to place decides which slot the card goes to.
  const Card top = place("Thank you luna", is_top(cards, "luna"));
  const Card normal = place("Thank you max", is_top(cards, "max"));
  set(cards, top, kSet);
  set(cards, normal, kSet + 100);
  ASSERT_TRUE(shown(cards, Slot::Top, kSet + 200));
  ASSERT_TRUE(shown(cards, Slot::Normal, kSet + 200));
  EXPECT_EQ(shown(cards, Slot::Top, kSet + 200)->card, top);
  EXPECT_EQ(shown(cards, Slot::Normal, kSet + 200)->card, normal);

  // A later card of one kind replaces that slot's card and restarts its life.
  const Card again = place("Thanks again", false);
  set(cards, again, kSet + 2000);
  // The new card is 2000 ms old here and still shown, while the top card, set at kSet, is 4000 ms
  // old and gone.
  EXPECT_EQ(shown(cards, Slot::Normal, kSet + 4000)->card, again);
  EXPECT_FALSE(shown(cards, Slot::Top, kSet + 4000));

  clear(cards);
  // Only 100 ms into the last card's life, so it is the clear that emptied the slot, not age.
  EXPECT_FALSE(shown(cards, Slot::Normal, kSet + 2100));
}

TEST_F(SlotsFixture, TheTopGifterMovesOnlyToAnEqualOrLargerGift) {
  struct Case {
    std::string name;
    std::uint64_t value;
    std::string top;
  };
  const std::vector<Case> cases{
      {"ana", 100, "ana"},
      {"ben", 99, "ana"},
      {"cy", 100, "cy"},  // a tie goes to the later sender
      {"Cy", 5000, "Cy"},
      {"dee", 0, "Cy"},
  };
  // Before any gift there is no top gifter, and an empty name must not match that state.
  EXPECT_FALSE(is_top(cards, ""));
  for (const auto& c : cases) {
    heard_gift(cards, c.name, c.value);
    EXPECT_TRUE(is_top(cards, c.top)) << c.name;
    if (c.top != c.name) {
      EXPECT_FALSE(is_top(cards, c.name)) << c.name;
    }
  }
  EXPECT_FALSE(is_top(cards, "cy")) << "byte for byte";
  forget_top(cards);
  EXPECT_FALSE(is_top(cards, "Cy"));
  // Forgetting drops the value along with the name; if 5000 were kept, a gift of 0 could not take
  // the top.
  heard_gift(cards, "dee", 0);
  EXPECT_TRUE(is_top(cards, "dee"));
}

}  // namespace
}  // namespace show_out::card
