// The switcher's decisions, each a script of ticks (milliseconds, levels,
// people) checked against the programs it hands out.
#include "podcast_voice/switcher.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace podcast_voice {
namespace {

constexpr std::uint64_t kTick = 50;

People two_guests(bool guest1_on = true, bool guest2_on = true) {
  return people_of(true, {{1, guest1_on, true}, {2, guest2_on, true}});
}

// Runs ticks every 50 ms from `from` to `to` (inclusive) with the levels the
// function gives for each time; collects (time, program) of every change.
struct Script {
  Switcher switcher;
  std::vector<std::pair<std::uint64_t, Program>> programs;

  void run(std::uint64_t from, std::uint64_t to, const std::function<Levels(std::uint64_t)>& levels,
           const People& people) {
    for (std::uint64_t t = from; t <= to; t += kTick)
      if (auto p = switcher.feed(t, levels(t), people)) programs.emplace_back(t, *p);
  }
  std::optional<std::string> speaker() const { return programs.empty() ? std::nullopt : programs.back().second.speaker; }
};

Levels quiet(std::uint64_t) { return {{"guest:1", 0.1f}, {"guest:2", 0.1f}, {"host", 0.1f}}; }

TEST(Switcher, SilenceGivesNothingFromTheFirstTick) {
  Script s;
  s.run(0, 5000, quiet, two_guests());
  EXPECT_TRUE(s.programs.empty());
}

TEST(Switcher, AFourHundredMillisecondSpellCutsAtOnceFromTheGroupShot) {
  Script s;
  s.run(0, 1000, quiet, two_guests());
  s.run(1050, 2000, [](std::uint64_t) { return Levels{{"guest:1", 0.7f}, {"guest:2", 0.1f}, {"host", 0.1f}}; },
        two_guests());
  ASSERT_EQ(s.programs.size(), 1U);
  EXPECT_EQ(s.programs[0].first, 1450U);  // talking from 1050, 400 ms later
  EXPECT_EQ(s.programs[0].second, (Program{"guest:1", "phone2"}));
}

TEST(Switcher, ANewVoiceAtHalfTalksAtOnceAndPointTwoNineNever) {
  for (const auto& [level, talks] : std::vector<std::pair<float, bool>>{{0.5f, true}, {0.29f, false}}) {
    Script s;
    s.run(0, 2000, [level](std::uint64_t) { return Levels{{"guest:1", level}}; }, two_guests());
    EXPECT_EQ(!s.programs.empty(), talks) << level;
    if (talks) {
      EXPECT_EQ(s.programs[0].first, 400U) << "a first level sets the floor at 0.3 at most";
    }
  }
}

// guest:1 speaks from 0 at 0.6, guest:2 joins at 3000 at `challenger`.
Script challenge(float challenger, const std::function<float(std::uint64_t)>& second = {}) {
  Script s;
  s.run(0, 8000,
        [&](std::uint64_t t) {
          const float two = t < 3000 ? 0.1f : (second ? second(t) : challenger);
          return Levels{{"guest:1", 0.6f}, {"guest:2", two}, {"host", 0.1f}};
        },
        two_guests());
  return s;
}

TEST(Switcher, AChallengerTakesOverAfterASecondWhenTheShotWasHeld) {
  const Script s = challenge(0.95f);
  ASSERT_EQ(s.programs.size(), 2U);
  EXPECT_EQ(s.programs[0].second.speaker, "guest:1");
  // guest:2 talks from 3000 and is a talker from 3400, already leading by
  // more than 0.1; the cut waits a further 1000 ms.
  EXPECT_EQ(s.programs[1].second.speaker, "guest:2");
  EXPECT_EQ(s.programs[1].first, 4400U);

  const Script close = challenge(0.68f);  // never more than 0.1 ahead
  EXPECT_EQ(close.programs.size(), 1U);
}

TEST(Switcher, TheChallengersWaitStartsAgainWhenItsLeadDrops) {
  const Script steady = challenge(0.95f);
  // Same challenger, but it falls quiet from 4000 to 4500: its lead is lost,
  // and when it talks again (a talker from 4900) the 1000 ms start anew.
  const Script dipped = challenge(0.95f, [](std::uint64_t t) { return t >= 4000 && t < 4500 ? 0.1f : 0.95f; });
  ASSERT_EQ(dipped.programs.size(), 2U);
  EXPECT_EQ(steady.programs[1].first, 4400U);
  EXPECT_EQ(dipped.programs[1].first, 5900U);
}

TEST(Switcher, ASilentSpeakerIsReplacedAfterTheHoldWithoutTheChallengerWait) {
  Script s;
  s.run(0, 6000,
        [](std::uint64_t t) {
          return Levels{{"guest:1", t < 2000 ? 0.6f : 0.1f}, {"guest:2", t >= 2000 ? 0.6f : 0.1f}, {"host", 0.1f}};
        },
        two_guests());
  ASSERT_EQ(s.programs.size(), 2U);
  EXPECT_EQ(s.programs[0].first, 400U);
  // guest:2 is a talker at 2400; guest:1 was put on at 400, held 2000 by then.
  EXPECT_EQ(s.programs[1].first, 2400U);
  EXPECT_EQ(s.programs[1].second.speaker, "guest:2");
}

TEST(Switcher, TheGroupShotReturnsAfterHoldAndThreeQuietSeconds) {
  Script s;
  s.run(0, 8000, [](std::uint64_t t) { return Levels{{"guest:1", t < 1000 ? 0.6f : 0.1f}}; }, two_guests());
  ASSERT_EQ(s.programs.size(), 2U);
  EXPECT_FALSE(s.programs[1].second.speaker);
  // The voice last talked at 950 and counts as a talker for 300 ms more, so
  // the last talk is at 1250: the group shot at 1250 + 3000.
  EXPECT_EQ(s.programs[1].first, 4250U);
  EXPECT_EQ(s.programs[1].second.cam, std::nullopt);
}

TEST(Switcher, ASwitchedOffGuestIsReplacedOnTheNextTick) {
  Script s;
  const auto both = [](std::uint64_t) { return Levels{{"guest:1", 0.8f}, {"guest:2", 0.5f}}; };
  s.run(0, 1000, both, two_guests());
  ASSERT_EQ(s.speaker(), "guest:1");
  s.run(1050, 1050, both, two_guests(false, true));
  ASSERT_EQ(s.programs.size(), 2U);
  EXPECT_EQ(s.programs[1].first, 1050U);
  EXPECT_EQ(s.programs[1].second.speaker, "guest:2");
}

TEST(Switcher, CamerasFallBackToTheHostsAndAnUnlistedMicCountsAsOn) {
  Script s;
  s.run(0, 1000, [](std::uint64_t) { return Levels{{"guest:1", 0.8f}}; }, people_of(true, {{1, true, false}}));
  ASSERT_EQ(s.programs.size(), 1U);
  EXPECT_EQ(s.programs[0].second, (Program{"guest:1", std::nullopt})) << "no fresh video: the host's camera";

  Script mic;
  mic.run(0, 1000, [](std::uint64_t) { return Levels{{"mic:1", 0.8f}}; }, people_of(true, {}));
  ASSERT_EQ(mic.programs.size(), 1U);
  EXPECT_EQ(mic.programs[0].second.speaker, "mic:1");
  EXPECT_EQ(shot(mic.programs[0].second, people_of(true, {})), scenes::Shot(scenes::Speaker{"", {}}));
}

}  // namespace
}  // namespace podcast_voice
