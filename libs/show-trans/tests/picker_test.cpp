/*
 * Drives the clip picker with headers built in memory. Each picker gets a list of headers, a seed
 * and a style, and its answers name a clip by its position in that list. Calls leave state behind:
 * pick makes its clip recent, which can block it in later picks, and peek fixes the clip that the
 * next pick for the same reason takes. The tests that compare runs of different seeds therefore
 * build a new picker for each run.
 */
#include "show_trans/picker/picker.hpp"

#include <gtest/gtest.h>

#include <set>

#include "reasons.hpp"

namespace {

using show_trans::TransitionReason;
using show_trans::clip::Header;
using namespace show_trans::picker;

using show_trans_test::kCut;
using show_trans_test::kRandom;
using show_trans_test::kWorld;

Header clip(std::vector<TransitionReason> reasons, std::uint32_t frames = 24, std::vector<std::string> mood = {},
            std::string style = "rave", bool accent = false) {
  Header h;
  h.reasons = std::move(reasons);
  h.frames = frames;
  h.mood = std::move(mood);
  h.style = std::move(style);
  h.accent = accent;
  // pick hands this value back as the second field of its Pick, so a 24-frame clip is expected as
  // 240 below.
  h.cover_ms = frames * 10;  // any value that tells clips apart
  return h;
}

Header accent(std::vector<TransitionReason> reasons, std::uint32_t frames = 12) {
  Header h = clip(std::move(reasons), frames, {}, "rave", true);
  // Overwrites the value clip() derived from the frames: picks of an accent clip are expected to
  // report 0.
  h.cover_ms = 0;
  return h;
}

// The element of `run` the generator picks as its first choice for `seed`.
std::size_t first_choice(std::uint64_t seed, const std::vector<std::size_t>& run) {
  // Repeats one step of a new generator, so it matches a picker's first choice and no later one.
  // `run` must not be empty, and must list the candidates in the order the picker sorts them.
  return run[Xorshift64Star(seed).next() % run.size()];
}

TEST(PickerRandom, GivesTheXorshift64StarSequenceOfTheSeedWithBitZeroCleared) {
  // Worked out from the generator's definition by hand (shift, xor, wrapping multiply).
  Xorshift64Star rng(42);
  EXPECT_EQ(rng.state(), 42u ^ 0x9E3779B97F4A7C15u);
  EXPECT_EQ(rng.next(), 0x08328d7f03bcec1au);
  EXPECT_EQ(rng.next(), 0x077e7279e17ab6cdu);
  EXPECT_EQ(rng.next(), 0x0c4e098f541bb09eu);
  Xorshift64Star one(1);
  // Seeds 0 and 1 share one state, as does any even seed with the odd one after it. The constant
  // is odd, so an even seed xor the constant is never zero, the one state a xorshift cannot leave.
  EXPECT_EQ(one.state(), Xorshift64Star(0).state()) << "bit 0 of the seed is cleared";
  EXPECT_EQ(one.next(), 0x0d83b3e29a21487au);
  EXPECT_EQ(one.next(), 0x54c44c79f1fe9d67u);
}

TEST(PickerMood, DropsEveryLeadingMoodPrefixAndLowersAsciiLetters) {
  // Prefixes go before the letters are lowered, and only in lower case: "mood:Mood:build" loses
  // its first prefix, stops at "Mood:" and is then lowered to "mood:build". A leading space also
  // stops the removal.
  const std::pair<std::string, std::string> cases[] = {
      {"calm", "calm"}, {"mood:mood:PEAK", "peak"}, {"mood:", ""}, {" mood:calm", " mood:calm"},
      {"Mood:build", "mood:build"}, {"mood:Mood:build", "mood:build"},
  };
  for (const auto& [text, normal] : cases) EXPECT_EQ(normalise_mood(text), normal) << text;
}

TEST(PickerFits, ASixtyFrameClipLastsOneSecondAndFitsFrom667Ms) {
  EXPECT_EQ(duration_ms(60), 1000u);
  EXPECT_EQ(duration_ms(1), 17u) << "rounded with 28, not 30";
  // One and a half times 667 ms is 1000.5 ms, which still holds the clip's 1000 ms; for 666 ms it
  // is 999 ms.
  for (const auto& [ms, fits] : {std::pair{666u, false}, {667u, true}, {5000u, true}}) {
    Picker picker({clip({kCut}, 60)}, 1, "rave");
    EXPECT_EQ(picker.draw(kCut, "calm", ms).has_value(), fits) << ms;
  }
}

TEST(PickerDraw, GivesNothingWithoutClipsOrForZeroMs) {
  Picker empty({}, 1, "rave");
  EXPECT_FALSE(empty.draw(kCut, "calm", 500));
  EXPECT_FALSE(empty.pick(kCut, "calm", 500));
  EXPECT_FALSE(empty.peek(kCut, "calm"));

  Picker picker({clip({kCut}, 1)}, 1, "rave");
  // This pick makes the clip recent, so the next call has a clip it could repeat if its length
  // allowed.
  ASSERT_TRUE(picker.pick(kCut, "calm", 500));
  EXPECT_FALSE(picker.pick(kCut, "calm", 0)) << "nothing fits 0 ms, not even a recent clip";
}

TEST(PickerDraw, PrefersReasonMoodAndStyleInItsLevelOrder) {
  // Where two clips compete, the expected one stands second and both last 24 frames, so neither
  // position nor length explains the choice. The rows step down from a full match to any clip.
  // Accent and ordinary clips never stand in for each other, while a flourish may take an accent
  // clip of another reason.
  const struct {
    const char* name;
    std::vector<Header> clips;
    TransitionReason reason;
    std::optional<std::size_t> chosen;
  } cases[] = {
      {"reason, mood and style", {clip({kCut}, 24, {}, "rave"), clip({kCut}, 24, {"mood:Calm"}, "rave")}, kCut, 1},
      {"style before mood", {clip({kCut}, 24, {"calm"}, "ink"), clip({kCut}, 24, {"peak"}, "rave")}, kCut, 1},
      {"mood before neither", {clip({kCut}, 24, {"peak"}, "ink"), clip({kCut}, 24, {"calm"}, "ink")}, kCut, 1},
      {"reason before style", {clip({kWorld}, 24, {"calm"}, "rave"), clip({kCut}, 24, {}, "ink")}, kCut, 1},
      {"style without the reason", {clip({kWorld}, 24, {}, "ink"), clip({kWorld}, 24, {}, "rave")}, kCut, 1},
      {"any clip at last", {clip({kWorld}, 24, {}, "ink")}, kCut, 0},
      {"no accent for a cut", {accent({kCut})}, kCut, std::nullopt},
      {"no ordinary clip for a flourish", {clip({kRandom})}, kRandom, std::nullopt},
      {"an accent clip of another reason", {accent({TransitionReason::RoundEnd})}, kRandom, 0},
      {"too long", {clip({kCut}, 120)}, kCut, std::nullopt},
  };
  for (const auto& c : cases) {
    // The upper-case style and the prefixed mood must still match "rave" and "calm", or the first
    // rows would fall to a lower level.
    Picker picker(c.clips, 3, "RAVE");
    const auto drawn = picker.draw(c.reason, "mood:calm", 500);
    EXPECT_EQ(drawn ? std::optional(drawn->clip) : std::nullopt, c.chosen) << c.name;
  }
}

TEST(PickerDraw, EqualDistancesLeaveTheChoiceToTheGenerator) {
  std::set<std::size_t> chosen;
  // Steps of 2, since an odd seed would repeat the choice of the even one before it.
  for (std::uint64_t seed = 0; seed < 16; seed += 2) {
    Picker picker({clip({kCut}, 24), clip({kCut}, 24)}, seed, "rave");
    const auto drawn = picker.draw(kCut, "calm", 400);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->clip, first_choice(seed, {0, 1})) << seed;
    chosen.insert(drawn->clip);
  }
  EXPECT_EQ(chosen, (std::set<std::size_t>{0, 1}));
}

TEST(PickerDraw, KeepsCandidatesUpTo100MsFartherThanTheClosest) {
  // At 308 ms: 16 frames last 267 ms (41 away), 10 frames 167 ms (141 away),
  // 27 frames 450 ms (142 away).
  std::set<std::size_t> chosen;
  for (std::uint64_t seed = 0; seed < 32; seed += 2) {
    // The closest clip stands last and the one out of reach first, so the expected run {2, 1}
    // differs from library order. The limit is 41 + 100 = 141 ms: clip 1 is just inside, clip 0
    // just outside.
    Picker picker({clip({kCut}, 27), clip({kCut}, 10), clip({kCut}, 16)}, seed, "rave");
    const auto drawn = picker.draw(kCut, "calm", 308);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->clip, first_choice(seed, {2, 1})) << "sorted by distance: " << seed;
    chosen.insert(drawn->clip);
  }
  EXPECT_EQ(chosen, (std::set<std::size_t>{1, 2})) << "the clip 101 ms farther is never drawn";
}

TEST(PickerPick, AvoidsRecentClipsWidestWindowFirst) {
  // Clip 0 is the only calm camera clip; six later picks push it to the sixth
  // newest place, which the window of 10 blocks and the window of 5 does not.
  std::vector<Header> clips = {clip({kCut}, 24, {"calm"})};
  for (int i = 0; i < 6; ++i) clips.push_back(clip({kWorld}, 24 + i));
  Picker picker(clips, 9, "rave");
  ASSERT_EQ(picker.pick(kCut, "calm", 500)->clip, 0u);
  EXPECT_NE(picker.pick(kCut, "calm", 500)->clip, 0u) << "blocked by both windows";
  // With the pick before them these make five picks newer than clip 0.
  for (int i = 0; i < 4; ++i) picker.pick(kWorld, "calm", 1000);
  EXPECT_TRUE(picker.blocked(0, 10));
  EXPECT_FALSE(picker.blocked(0, 5));
  // A world clip is still free in both windows, yet clip 0 wins: the narrower window is tried for
  // a better match before a weaker match is accepted.
  EXPECT_EQ(picker.pick(kCut, "calm", 500), (Pick{0, 240, false}));
}

TEST(PickerPick, RepeatsTheOldestRecentClipWithTheReasonWhenEveryFittingClipIsRecent) {
  Picker picker({clip({kCut}, 24), clip({kCut}, 30), clip({kWorld}, 36)}, 5, "rave");
  ASSERT_EQ(picker.pick(kWorld, "calm", 1000)->clip, 2u);
  const std::size_t first = picker.pick(kCut, "calm", 1000)->clip;
  const std::size_t second = picker.pick(kCut, "calm", 1000)->clip;
  // The second pick had another camera clip free, so it could not repeat the first. Now all three
  // clips are recent, oldest first: 2, first, second.
  ASSERT_NE(first, second);
  EXPECT_EQ(picker.pick(kCut, "calm", 1000), (Pick{first, first == 0 ? 240u : 300u, true}))
      << "the world clip is older but lacks the reason";
  EXPECT_FALSE(picker.pick(kRandom, "calm", 1000)) << "flourishes are never forced";
}

TEST(PickerPick, ASingleAccentClipIsNeverBlocked) {
  Picker picker({accent({kRandom}), clip({kCut})}, 1, "rave");
  // The ordinary clip is no alternative for a flourish. The last field stays false, so these
  // repeats do not count as forced.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(picker.pick(kRandom, "calm", 400), (Pick{0, 0, false}));
  EXPECT_FALSE(picker.blocked(0, 10));
}

TEST(PickerPick, TakesThePeekedClipEvenAfterTheMoodChanged) {
  const std::vector<Header> clips = {clip({kCut}, 24, {"calm"}), clip({kCut}, 24, {"peak"})};
  Picker unpeeked(clips, 1, "rave");
  // Shows what the mood "peak" gives without a peek, so that clip 0 below can come only from the
  // remembered one.
  EXPECT_EQ(unpeeked.pick(kCut, "peak", 500)->clip, 1u);

  Picker picker(clips, 1, "rave");
  ASSERT_EQ(picker.peek(kCut, "calm"), 0u);
  EXPECT_EQ(picker.peek(kCut, "mood:Calm"), 0u) << "the same mood answers the same clip";
  EXPECT_EQ(picker.pick(kCut, "peak", 500), (Pick{0, 240, false}));
  EXPECT_EQ(picker.peek(kCut, "peak"), 1u) << "the peek was used up: a new draw for the new mood";
}

TEST(PickerPick, TheSameSeedAndCallsGiveTheSameClips) {
  std::vector<Header> clips;
  // 20 to 22 frames last 333 to 367 ms, all within 100 ms of each other, so the choice among
  // matching clips is left to the generator.
  for (std::uint32_t i = 0; i < 8; ++i) clips.push_back(clip({i % 2 ? kCut : kWorld}, 20 + i % 3, {"calm"}));
  clips.push_back(accent({kRandom}));
  clips.push_back(accent({kRandom}, 14));
  const auto run = [&](std::uint64_t seed) {
    Picker picker(clips, seed, "rave");
    std::vector<std::optional<std::size_t>> chosen;
    for (int i = 0; i < 30; ++i) {
      const TransitionReason reason = std::array{kCut, kWorld, kRandom}[i % 3];
      // Reasons repeat every three rounds and moods every two, so the peeks go through all six
      // pairs. On even rounds the pick's mood differs from the peek's.
      chosen.push_back(picker.peek(reason, i % 2 ? "calm" : "peak"));
      const auto picked = picker.pick(reason, "calm", 500);
      chosen.push_back(picked ? std::optional(picked->clip) : std::nullopt);
    }
    return chosen;
  };
  EXPECT_EQ(run(1234), run(1234));
  EXPECT_NE(run(1234), run(98765));
}

}  // namespace
