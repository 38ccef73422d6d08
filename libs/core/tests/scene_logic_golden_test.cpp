// The effect-channel plan and the background grid's swap walk against the
// tables that tests/data/scene_logic_reference.py, a second writing of both
// walks, made.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/bggrid.hpp"
#include "golden_tables.hpp"
#include "plan_records.hpp"

namespace {

using core_test::case_lines;
using core_test::number;
using core_test::Plan;
using core::fx_channels::Channel;
using core::fx_channels::Phrase;
using core::fx_channels::Run;

// Builds the expected plan from one named case of the table. The first word of a line picks the
// record: `phrase` makes a phrase, and anything else is read as a run. Lines are appended as they
// come, so the table's order is the order the plan is compared in.
Plan golden_plan(const std::string& name) {
  Plan plan;
  for (const std::string& line : case_lines("fx_plan_golden.txt", name)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "phrase") {
      std::string start, end, kind, channels;
      words >> start >> end >> kind >> channels;
      Phrase phrase{
          {}, number<std::uint32_t>(start), number<std::uint32_t>(end), static_cast<std::uint8_t>(number<int>(kind))};
      // A `-` stands for a phrase without channels: it becomes an empty stream, the loop below
      // does not run and the list stays empty. Otherwise the field is comma-separated numbers, so
      // `1,3` adds two channels.
      std::istringstream list(channels == "-" ? "" : channels);
      for (std::string c; std::getline(list, c, ',');) phrase.channels.push_back(static_cast<Channel>(number<int>(c)));
      plan.phrases.push_back(phrase);
    } else {
      std::string channel, index, start, end, ready, hash, intensity, size, speed;
      words >> channel >> index >> start >> end >> ready >> hash >> intensity >> size >> speed;
      // The fields of `Run` come in a different order from the words of the line: the channel is
      // first in the table and last here, and the hash, sixth in the table, goes first. The hash
      // is written in hexadecimal, hence base 16.
      plan.runs.push_back(Run{number<std::uint64_t>(hash, 16), number<std::uint32_t>(index),
                              number<std::uint32_t>(start), number<std::uint32_t>(end), number<std::uint32_t>(ready),
                              number<float>(intensity), number<float>(size), number<float>(speed),
                              static_cast<Channel>(number<int>(channel))});
    }
  }
  return plan;
}

TEST(FxPlanGolden, MatchesTheReferenceUpToBar128) {
  // The names select the cases in the table, so a changed seed or channel set needs a table case
  // made from the same values.
  const struct {
    const char* name;
    core_test::Channels channels;
    std::uint64_t seed;
  } cases[] = {
      {"defaults-seed-0", core_test::enabled_defaults(), 0},
      {"defaults-seed-deadbeef", core_test::enabled_defaults(), 0xDEADBEEF},
      {"changed-seed-7", core_test::changed_channels(), 7},
  };
  for (const auto& c : cases) {
    const Plan want = golden_plan(c.name);
    const Plan got = core::fx_channels::plan(c.channels, c.seed, 128);
    // The loop indexes both lists by the expected size, so a difference in length has to end the
    // test first. The runs below are guarded the same way.
    ASSERT_EQ(got.phrases.size(), want.phrases.size()) << c.name;
    for (std::size_t i = 0; i < want.phrases.size(); ++i)
      EXPECT_EQ(got.phrases[i], want.phrases[i]) << c.name << " phrase " << i;
    ASSERT_EQ(got.runs.size(), want.runs.size()) << c.name;
    for (std::size_t i = 0; i < want.runs.size(); ++i) EXPECT_EQ(got.runs[i], want.runs[i]) << c.name << " run " << i;
  }
}

TEST(BgGridSwapGolden, MatchesTheReferenceOverBeats0To2048) {
  using core::bggrid::BgGrid;
  using core::bggrid::SwapTarget;
  const struct {
    const char* name;
    std::uint64_t seed;
    std::array<std::uint32_t, 2> bars;
    float share;
  } cases[] = {
      {"seed-0-defaults", 0, {8, 32}, 0.4f},
      {"seed-c0ffee-short", 0xC0FFEE, {4, 20}, 0.7f},
  };
  for (const auto& c : cases) {
    // Only the mode, the bar range and the share are set; the other fields keep their defaults,
    // which the table therefore depends on too.
    BgGrid grid;
    grid.mode = core::bggrid::BgMode::Swap;
    grid.swap_bars = c.bars;
    grid.swap_share = c.share;
    std::vector<std::array<std::uint32_t, 3>> segments;
    for (const std::string& line : case_lines("bggrid_swaps_golden.txt", c.name)) {
      std::istringstream words(line);
      std::string what;
      // The three numbers are the segment's first beat, the beat it ends before, and 1 when the
      // grid is swapped during it.
      std::array<std::uint32_t, 3> segment{};
      words >> what >> segment[0] >> segment[1] >> segment[2];
      segments.push_back(segment);
    }
    // Beats only grow in the loop, so one cursor moving forward through the segments is enough. A
    // segment does not include its end: one from 0 to 32 still covers beat 31.5, and beat 32
    // belongs to the next.
    auto segment = segments.begin();
    // Counting half beats in integers gives 4097 steps from 0 to 2048, and halves of that size are
    // exact as floats, so no rounding error builds up near a segment's edge.
    for (std::uint32_t half = 0; half <= 2 * 2048; ++half) {
      const float beat = static_cast<float>(half) / 2.0f;
      while ((*segment)[1] <= beat) ++segment;
      ASSERT_NE(segment, segments.end());
      // The target must name the swapped state and the beat the current segment began on, so it
      // stays the same for every beat within a segment.
      EXPECT_EQ(core::bggrid::swap_target(c.seed, grid, beat),
                (SwapTarget{(*segment)[2] == 1, static_cast<float>((*segment)[0])}))
          << c.name << " beat " << beat;
    }
  }
}

}  // namespace
