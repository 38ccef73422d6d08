// The channel states and the palette rotation against the tables that
// tests/data/channel_states_reference.py wrote from a second writing of them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/fx_palette.hpp"
#include "core/fx_states.hpp"
#include "golden_tables.hpp"

namespace {

using namespace core::fx_channels;
using core_test::case_lines;

// Every table in this test sits in the one file, and `expect_table` picks its lines by case name,
// such as "states-seed-0".
constexpr char kChannelStatesTable[] = "channel_states_golden.txt";
// 256 bars of 4 beats with two steps a beat make 2048 steps, so the last beat asked is 1023.5.
constexpr int kHalfBeats = 256 * 4 * 2;

// The director's commands of the forced runs, applied before that beat is asked.
const std::vector<std::pair<float, std::string>> kChannelsScript{
    {20.0f, "on lasers 1.5\noff moments"},
    {33.0f, "eyes look"},
    {64.5f, "on camera 0.8 arc\noff aura"},
    {300.0f, "off eyes"},
    {420.0f, "auto lasers\non eyes"},
    {600.0f, "on glitch 0.3\noff grid"},
    {700.0f, "auto all"},
    {800.0f, "eyes look"},
    {900.0f, "off prism 1 dolly"},
};

// Zero is written apart because -0.0f also equals 0.0f: both become "0" and the sign never reaches
// the table. Nine significant digits tell any two floats apart, so even the smallest difference in
// a level shows up as a different line.
std::string level_word(float level) {
  if (level == 0.0f) return "0";
  std::ostringstream out;
  out.precision(9);
  out << level;
  return out.str();
}

// The stream's default six digits are enough: the longest beat, 1023.5, needs five.
std::string beat_word(float beat) {
  std::ostringstream out;
  out << beat;
  return out.str();
}

// The words that changed at each half beat, as the table writes them.
std::vector<std::string> state_changes(std::uint64_t seed, bool scripted) {
  Channels channels;
  channels.enabled = true;
  channels.list.push_back(Channel::Prism);
  channels.list.push_back(Channel::Eyes);
  Forced forced;
  std::vector<std::string> lines;
  std::array<std::string, kChannelCount> previous;
  // `previous` starts as empty strings, so at beat 0 every channel differs from it and writes a
  // line.
  for (int step = 0; step < kHalfBeats; ++step) {
    const float beat = static_cast<float>(step) / 2.0f;
    // Half beats are exact in a float, so `==` finds the script entry. An entry at a time that is
    // no multiple of 0.5 would never be applied. All entries go into the same `forced`, so later
    // commands act on top of earlier ones.
    if (scripted)
      for (const auto& [at, script] : kChannelsScript)
        if (at == beat) {
          EXPECT_TRUE(forced.apply(script, beat).has_value()) << script;
        }
    // Only the scripted runs are damped, so their tables pin the forced entries and half damping
    // together.
    const ChannelStates states = channels_at(channels, seed, forced, beat, scripted ? 0.5f : 0.0f);
    for (std::size_t n = 0; n < kChannelCount; ++n) {
      const ChannelState& state = states[n];
      // Only status, start, end and level count as a change. A step that alters nothing but the
      // intensity, for example, writes no line.
      std::string words = std::to_string(static_cast<int>(state.status)) + " " + std::to_string(state.start) + " " +
                          std::to_string(state.end) + " " + level_word(state.level);
      if (words == previous[n]) continue;
      lines.push_back(beat_word(beat) + " " + std::to_string(n) + " " + words);
      previous[n] = std::move(words);
    }
  }
  return lines;
}

std::vector<std::string> palette_changes(std::uint64_t seed, float fade_beats) {
  Palettes palettes;
  palettes.enabled = true;
  palettes.fade_beats = fade_beats;
  std::vector<std::string> lines;
  std::string previous;
  for (int step = 0; step < kHalfBeats; ++step) {
    const float beat = static_cast<float>(step) / 2.0f;
    const auto blend = palette_at(palettes, seed, beat);
    if (!blend) {
      ADD_FAILURE() << beat;
      return lines;
    }
    std::string words = std::to_string(blend->from) + " " + std::to_string(blend->to) + " " + level_word(blend->blend);
    if (words == previous) continue;
    lines.push_back(beat_word(beat) + " " + words);
    previous = std::move(words);
  }
  return lines;
}

// The size check is an EXPECT, so a table of the wrong length still goes on to show its first
// differing line. The ASSERT stops at that line and leaves only this function, so the caller's
// next table is still compared.
void expect_table(const std::vector<std::string>& got, const std::string& name) {
  const std::vector<std::string> expected = case_lines(kChannelStatesTable, name);
  EXPECT_EQ(got.size(), expected.size()) << name;
  for (std::size_t n = 0; n < std::min(got.size(), expected.size()); ++n)
    ASSERT_EQ(got[n], expected[n]) << name << " line " << n;
}

TEST(ChannelStatesGolden, EveryHalfBeatToBar256MatchesTheTables) {
  for (const std::uint64_t seed : {0ull, 3ull}) {
    expect_table(state_changes(seed, false), "states-seed-" + std::to_string(seed));
    expect_table(state_changes(seed, true), "states-forced-seed-" + std::to_string(seed));
  }
}

TEST(ChannelStatesGolden, ThePaletteRotationMatchesTheTables) {
  expect_table(palette_changes(0, 1.0f), "palette-seed-0");
  expect_table(palette_changes(0x5EED, 2.5f), "palette-seed-5eed-fade-2.5");
}

}  // namespace
