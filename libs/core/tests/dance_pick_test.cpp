// Dance moves: the records on the three roads and the move picker.
#include "core/dance_pick.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "roads.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::dance_pick::kNoClip;
using core::dance_pick::move_on;
using core::dance_pick::MoveChoice;
using core::dance_pick::pick;
using core::scene::DanceClip;
using core::scene::Moves;

using test_support::kNaN;
using test_support::kInf;

// Clips weighted `weights`, in order.
std::vector<DanceClip> clips(std::vector<float> weights) {
  std::vector<DanceClip> out;
  for (const float w : weights) out.push_back({"c" + std::to_string(out.size()), 4, w});
  return out;
}

Moves moves(std::vector<float> weights, std::uint32_t phrase_bars = 4, std::uint64_t seed = 0) {
  return Moves{clips(std::move(weights)), phrase_bars, 2.0f, seed};
}

// How often `pick` gives each index over phrases 0 to n - 1.
std::vector<int> counts(const std::vector<DanceClip>& list, std::size_t prev, int n = 20000) {
  std::vector<int> seen(std::max<std::size_t>(list.size(), 1), 0);
  for (int p = 0; p < n; ++p) ++seen.at(pick(list, 3, static_cast<std::uint64_t>(p), prev));
  return seen;
}

TEST(MovesRecord, ReadsItsClipsWithTheirDefaults) {
  const Moves want{{DanceClip{"a.glb", 4, 1.0f}, DanceClip{"b.glb", 0, 2.0f}}, 4, 2.0f, 0};
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Moves>(R"({"clips": [{"src": "a.glb", "beats": 4}, ["b.glb", 0, 2]]})", road), want)
        << core_test::road_name(road);
    EXPECT_EQ(json::read<Moves>(R"([[["a.glb", 4], ["b.glb", 0, 2]]])", road), want) << core_test::road_name(road);
  }
  core_test::expect_values<Moves>({
      {R"([[], 0, 0.5, 18446744073709551615])", [](Moves& m) {
         m = Moves{{}, 0, 0.5f, 18446744073709551615u};
       }},
  });
}

TEST(MovesRecord, RefusesWhatItCannotHold) {
  const auto moves_of = read_as<Moves>;
  const auto clip = read_as<DanceClip>;
  core_test::expect_outcomes({
      {moves_of, R"({"seed": 1})", "missing field `clips`" + at(11), "missing field `clips`"},
      {moves_of, "[]", "invalid length 0, expected struct Moves with 4 elements" + at(2),
       "invalid length 0, expected struct Moves with 4 elements"},
      {moves_of, R"({"clips": [], "phrase": 1})",
       "unknown field `phrase`, expected one of `clips`, `phrase_bars`, `blend_beats`, `seed`" + at(22),
       "unknown field `phrase`, expected one of `clips`, `phrase_bars`, `blend_beats`, `seed`"},
      {moves_of, R"({"clips": [], "phrase_bars": -1})", "invalid value: integer `-1`, expected u32" + at(31),
       "invalid value: integer `-1`, expected u32"},
      {clip, R"(["a"])", "invalid length 1, expected struct DanceClip with 3 elements" + at(5),
       "invalid length 1, expected struct DanceClip with 3 elements"},
      {clip, R"({"src": "a"})", "missing field `beats`" + at(12), "missing field `beats`"},
      {clip, R"({"beats": 1})", "missing field `src`" + at(12), "missing field `src`"},
      {clip, R"({"src": "a", "beats": 1.5})", "invalid type: floating point `1.5`, expected u32" + at(25),
       "invalid type: floating point `1.5`, expected u32"},
      {clip, R"({"src": "a", "beats": 1, "weight": 1})",
       "unknown field `weight`, expected one of `src`, `beats`, `moves`" + at(33),
       "unknown field `weight`, expected one of `src`, `beats`, `moves`"},
      {clip, R"({"src": "a", "beats": 1, "src": "b"})", "duplicate field `src`" + at(30), "ok",
       "duplicate field `src`"},
  });
}

TEST(DancePick, TheDrawFollowsTheSeedAndThePhrase) {
  // With two equal clips and no previous one, the pick is the top bit of the
  // 24-bit draw: these patterns pin the mixing steps and their constants.
  const std::vector<DanceClip> two = clips({1, 1});
  const std::vector<std::pair<std::uint64_t, std::string>> rows = {
      {0, "01110111000100000110000011011010"},
      {7, "11100110111011010101001110001110"},
      {18446744073709551615u, "00011000100001111001101011000110"},
  };
  for (const auto& [seed, want] : rows) {
    std::string got;
    for (std::uint64_t p = 0; p < 32; ++p) got += pick(two, seed, p, kNoClip) == 0 ? '0' : '1';
    EXPECT_EQ(got, want) << "seed " << seed;
  }
}

TEST(DancePick, ALoneClipPlaysInEveryPhrase) {
  for (const float weight : {1.0f, 0.0f, -1.0f, kNaN, kInf}) {
    const Moves m = moves({weight});
    for (float bar = 0.0f; bar < 300.0f; bar += 3.5f) {
      const MoveChoice c = move_on(m, bar * 4.0f, bar);
      EXPECT_EQ(c.clip, 0u) << weight;
      EXPECT_FALSE(c.from) << weight;
    }
  }
  EXPECT_EQ(pick({}, 0, 5, kNoClip), 0u);
  EXPECT_EQ(move_on(moves({}), 40.0f, 10.0f), (MoveChoice{0, std::nullopt, 8.0f}));
}

TEST(DancePick, AClipWithoutWeightIsNeverPickedWhileAnotherHasSome) {
  // The exclusion leaves no weight after phrase 0, so it is dropped.
  const Moves m = moves({1, 0});
  for (float bar = 0.0f; bar < 300.0f; bar += 4.0f) {
    EXPECT_EQ(move_on(m, bar * 4.0f, bar).clip, 0u);
    EXPECT_FALSE(move_on(m, bar * 4.0f, bar).from);
  }
}

TEST(DancePick, ChancesFollowTheSquaredWeights) {
  // 2 against 1: four to one, not two to one.
  const std::vector<int> four_to_one = counts(clips({2, 1}), kNoClip);
  EXPECT_NEAR(four_to_one[0] / 20000.0, 0.8, 0.015);
  // No weight anywhere (zero, negative, not a number): every clip alike, the previous one included.
  for (const auto& weights : {std::vector<float>{0, 0, 0}, std::vector<float>{-1, kNaN, -2}}) {
    const std::vector<int> alike = counts(clips(weights), 0);
    for (const int n : alike) EXPECT_NEAR(n / 20000.0, 1.0 / 3.0, 0.015);
  }
  // With weight elsewhere, the previous clip is left out.
  EXPECT_EQ(counts(clips({1, 1, 1}), 2)[2], 0);
}

TEST(DancePick, TwoClipsAlternateFromPhraseToPhrase) {
  const Moves m = moves({2, 1}, 1);
  for (int p = 1; p < 200; ++p) {
    const float bar = static_cast<float>(p) + 0.5f;
    const MoveChoice now = move_on(m, bar * 4.0f, bar);
    const MoveChoice before = move_on(m, (bar - 1.0f) * 4.0f, bar - 1.0f);
    if (p % 64 == 0) continue;  // entry 0 is picked without excluding entry 63
    EXPECT_NE(now.clip, before.clip) << p;
    EXPECT_EQ(now.from, before.clip) << p;
  }
}

TEST(DancePick, PhrasesAndBeatsFollowTheBarPosition) {
  const Moves m = moves({1, 1, 1}, 4, 9);
  const std::size_t first = pick(m.clips, 9, 0, kNoClip);
  // Without a usable bar position: the first phrase, at its start.
  for (const float bar : {0.0f, -3.0f, kInf, -kInf, kNaN})
    EXPECT_EQ(move_on(m, 12.0f, bar), (MoveChoice{first, std::nullopt, 0.0f})) << bar;
  // Beats per bar from the two positions, rounded half away from zero, at least 1; 4 without them.
  struct Row {
    float beats, bars, beat;
  };
  for (const Row& row : {Row{10.0f, 2.5f, 2.5f * 4.0f}, Row{9.0f, 2.0f, 2.0f * 5.0f}, Row{1.0f, 3.0f, 3.0f},
                         Row{-8.0f, 2.0f, 2.0f}, Row{kNaN, 2.0f, 2.0f * 4.0f}, Row{9.5f, 9.5f, 1.5f}})
    EXPECT_EQ(move_on(m, row.beats, row.bars).beat, row.beat) << row.beats << " at bar " << row.bars;
  // Phrase 2 of four bars at bar 9.5.
  const MoveChoice at_9_5 = move_on(m, 38.0f, 9.5f);
  EXPECT_EQ(at_9_5.beat, 1.5f * 4.0f);
  const MoveChoice at_8 = move_on(m, 32.0f, 8.0f);
  EXPECT_EQ(at_9_5.clip, at_8.clip);
  EXPECT_EQ(at_9_5.from, at_8.from);
  EXPECT_EQ(at_8.beat, 0.0f);
  // A phrase of 0 bars lasts one bar.
  const Moves zero = moves({1, 1, 1}, 0, 9);
  const Moves one = moves({1, 1, 1}, 1, 9);
  for (const float bar : {0.5f, 1.25f, 7.75f, 100.5f}) EXPECT_EQ(move_on(zero, bar * 4, bar), move_on(one, bar * 4, bar));
}

TEST(DancePick, ThePhraseTableRepeatsEverySixtyFourPhrases) {
  const Moves m = moves({1, 2, 3}, 1, 5);
  for (int p = 0; p < 64; ++p) {
    const float bar = static_cast<float>(p) + 0.25f;
    EXPECT_EQ(move_on(m, 0, bar + 64.0f).clip, move_on(m, 0, bar).clip) << p;
    EXPECT_EQ(move_on(m, 0, bar + 128.0f), move_on(m, 0, bar + 64.0f)) << p;
  }
  // Phrase 64 follows phrase 63: `from` only when they differ.
  const std::size_t last = move_on(m, 0, 63.5f).clip;
  const MoveChoice wrapped = move_on(m, 0, 64.5f);
  EXPECT_EQ(wrapped.from, wrapped.clip == last ? std::nullopt : std::optional<std::size_t>(last));
  // A phrase number past the largest integer saturates to it: entry 63.
  const MoveChoice far = move_on(m, 0, 3e38f);
  EXPECT_EQ(far.clip, last);
  EXPECT_EQ(far.from, move_on(m, 0, 63.5f).from);
}

TEST(DancePick, EqualInputsGiveEqualResults) {
  const Moves m = moves({1, 0.5f, 3, 2}, 2, 77);
  for (float bar = 0.0f; bar < 50.0f; bar += 0.75f) EXPECT_EQ(move_on(m, bar * 4, bar), move_on(Moves(m), bar * 4, bar));
  EXPECT_NE(move_on(m, 0, 30.0f), move_on(moves({1, 0.5f, 3, 2}, 2, 78), 0, 30.0f));
}

}  // namespace
