/*
 * Pins down the exact spellings of deck keys, mood tags and transition reasons, and the clock
 * arithmetic behind fading values, mostly as tables whose failing row prints its name or reason.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "showdirector/types.hpp"

namespace showdirector::types {
namespace {

// Matching is on the whole name and is case-sensitive: a capital, a leading space, a mere prefix
// or empty text gives no key.
TEST(DeckKey, FromNameTakesExactNamesOnly) {
  struct Case {
    std::string_view name;
    std::optional<DeckKey> key;
  };
  const Case cases[] = {
      {"drop", DeckKey{DeckKey::Drop}},   {"calm", DeckKey{DeckKey::Calm}},
      {"story", DeckKey{DeckKey::Story}}, {"battle", DeckKey{DeckKey::Battle}},
      {"hype", DeckKey{DeckKey::Hype}},   {"hold", DeckKey{DeckKey::Hold}},
      {"blackout", DeckKey{DeckKey::Blackout}}, {"stopall", DeckKey{DeckKey::StopAll}},
      {"StopAll", std::nullopt},          {" drop", std::nullopt},
      {"stop", std::nullopt},             {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DeckKey::from_name(c.name), c.key) << c.name;
}

// Mood tags carry the "mood:" prefix, while transition reasons are bare snake_case words.
TEST(Names, AreTheWrittenForms) {
  EXPECT_EQ(mood_tag(Mood::Calm), "mood:calm");
  EXPECT_EQ(mood_tag(Mood::Build), "mood:build");
  EXPECT_EQ(mood_tag(Mood::Peak), "mood:peak");
  EXPECT_EQ(mood_tag(Mood::Takeover), "mood:takeover");
  EXPECT_EQ(name(TransitionReason::CameraSwitch), "camera_switch");
  EXPECT_EQ(name(TransitionReason::WorldChange), "world_change");
  EXPECT_EQ(name(TransitionReason::RoundEnd), "round_end");
  EXPECT_EQ(name(TransitionReason::Random), "random");
}

TEST(Decaying, FadesOnlyWhenTimeMovesOn) {
  struct Case {
    const char* why;
    Time first;             // decayed to this first
    std::optional<Time> second;  // and then to this
    double value;
    Time stamp;
  };
  // From stamp 10 s to 20 s with a time constant of 10 s, 8 becomes 8·exp(-10/10), about 2.94.
  const double e1 = 8 * std::exp(-1.0);
  const Case cases[] = {
      {"one time constant later", seconds(20), std::nullopt, e1, seconds(20)},
      {"a second decay at the same instant changes nothing", seconds(20), seconds(20), e1, seconds(20)},
      {"a now earlier than the stamp changes nothing", seconds(5), std::nullopt, 8, seconds(10)},
      {"at the stamp itself nothing changes", seconds(10), std::nullopt, 8, seconds(10)},
      {"going back after a decay keeps it", seconds(20), seconds(15), e1, seconds(20)},
  };
  for (const Case& c : cases) {
    // Each row starts from a fresh value, so no fade carries over into the next.
    Decaying v{8, seconds(10)};
    v.decay(c.first, 10);
    if (c.second) v.decay(*c.second, 10);
    EXPECT_DOUBLE_EQ(v.value, c.value) << c.why;
    // The stamp must move with the fade and never back; otherwise a later decay would count the
    // same seconds twice.
    EXPECT_EQ(v.stamp, c.stamp) << c.why;
  }
}

TEST(Decaying, AtLeavesTheStoredValueAlone) {
  const Decaying v{8, seconds(10)};
  EXPECT_DOUBLE_EQ(v.at(seconds(20), 10), 8 * std::exp(-1.0));
  // Nine seconds before the stamp the value reads as 8; a negative age put into the exponential
  // would make it grow.
  EXPECT_DOUBLE_EQ(v.at(seconds(1), 10), 8);
  EXPECT_EQ(v.value, 8);
  EXPECT_EQ(v.stamp, seconds(10));
}

TEST(Elapsed, IsZeroWhenTheStartIsLater) {
  EXPECT_EQ(elapsed(seconds(3), seconds(5)), seconds(2));
  // The start comes first: from 5 s to 3 s is zero, not minus two seconds.
  EXPECT_EQ(elapsed(seconds(5), seconds(3)), 0u);
  EXPECT_DOUBLE_EQ(elapsed_seconds(0, milliseconds(2500)), 2.5);
}

}  // namespace
}  // namespace showdirector::types
