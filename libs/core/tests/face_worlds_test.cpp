// The world palette's blocks and fades, the world breaks and the backdrop
// members.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/color.hpp"
#include "core/world_breaks.hpp"
#include "core/world_palette.hpp"
#include "test_support/float_specials.hpp"

namespace {

using namespace core;
using namespace core::face_worlds;

using test_support::kInf;

// Dereferences the parse result, so the text must be a colour that parses. Tests of unreadable
// colours put the text into a palette's sets instead.
scene::LinearRgb rgb(const char* text) { return *scene::parse_hex(text); }

// Goes through fill, as the expected value needs all four colours: red and green become red,
// green, red, green.
WorldColors colors_of(std::initializer_list<const char*> texts) {
  std::vector<scene::LinearRgb> list;
  for (const char* text : texts) list.push_back(rgb(text));
  return fill(list);
}

// With no provider to ask, palette_at has just the palette's own sets to draw on.
const PaletteProvider kNoProvider;

TEST(WorldPaletteSlots, AreSixtyFourToSixtySeven) {
  // Both neighbours of the range are tried, 63 and 68. Slots 0 and 128 catch a check on the
  // remainder by 64, which would let them in.
  for (const auto& [slot, world] : std::vector<std::pair<std::size_t, bool>>{
           {63, false}, {64, true}, {65, true}, {67, true}, {68, false}, {0, false}, {128, false}})
    EXPECT_EQ(is_world_slot(slot), world) << slot;
}

TEST(PaletteBlocks, LastTheDrawnPhrasesAndFollowOneAnother) {
  struct Case {
    std::array<std::uint32_t, 2> bars;
    std::set<std::uint32_t> lengths;
  };
  // Lengths come in steps of 4 bars, and limits off that grid go down to it: 7 and 9 act as 4 and
  // 8, which gives the lengths 4 and 8.
  for (const Case& c : {Case{{8, 16}, {8, 12, 16}}, Case{{4, 4}, {4}}, Case{{7, 9}, {4, 8}}}) {
    WorldPalette palette;
    palette.bars = c.bars;
    std::set<std::uint32_t> seen;
    PaletteBlock block = block_at(palette, 3, 0);
    EXPECT_EQ(block.start, 0u);
    // Walks from block to block by adding the length to the start. Within a block, each bar has to
    // answer with that same block, so a caller may ask at any bar without walking there itself.
    // The 3000 bars leave room for every expected length to turn up.
    while (block.start < 3000) {
      seen.insert(block.length);
      for (std::uint32_t bar = block.start; bar < block.start + block.length; ++bar)
        ASSERT_EQ(block_at(palette, 3, bar), block) << bar;
      block = block_at(palette, 3, block.start + block.length);
    }
    // Equality of the sets fails both on a length that should not occur and on one that was never
    // drawn.
    EXPECT_EQ(seen, c.lengths) << c.bars[0];
  }
  WorldPalette fours;
  fours.bars = {4, 4};
  // With blocks of 4 bars, bar 9 falls in the block covering bars 8 to 11.
  EXPECT_EQ(block_at(fours, 3, 9), (PaletteBlock{8, 4}));
}

TEST(PaletteBlocks, TheTopOfTheBarRangeAnswersAtOnce) {
  const WorldPalette palette;
  // These bars are 2^32 - 1 and 2^32 - 256, the latter being the largest float below 2^32. Both
  // give the block of bar 0, so no walk over billions of bars takes place.
  EXPECT_EQ(block_at(palette, 1, 4294967295u), block_at(palette, 1, 0));
  EXPECT_EQ(block_at(palette, 1, 4294967040u), block_at(palette, 1, 0));
}

TEST(PaletteFill, RepeatsTheColoursOrGivesWhite) {
  const auto a = rgb("#ff0000"), b = rgb("#00ff00"), c = rgb("#0000ff");
  const scene::LinearRgb white{1, 1, 1};
  // Colours repeat in turn until there are four, so three colours bring the first one back at the
  // end. An empty list has nothing to repeat and gives white.
  EXPECT_EQ(fill(std::vector{a}), (WorldColors{a, a, a, a}));
  EXPECT_EQ(fill(std::vector{a, b}), (WorldColors{a, b, a, b}));
  EXPECT_EQ(fill(std::vector{a, b, c}), (WorldColors{a, b, c, a}));
  EXPECT_EQ(fill(std::vector<scene::LinearRgb>{}), (WorldColors{white, white, white, white}));
}

// Two sets far apart, so every block change shows.
WorldPalette two_sets() {
  WorldPalette palette;
  palette.bars = {4, 8};
  // The sets hold two, one and three colours, so each has to be filled up to four before it can be
  // compared.
  palette.sets = {{"#ff0000", "#00ff00"}, {"#0000ff"}, {"#ffffff", "#000000", "#808080"}};
  return palette;
}

TEST(PaletteFade, MovesFromThePreviousBlocksColoursOverTheFade) {
  const WorldPalette palette = two_sets();
  const std::set<WorldColors> sets{colors_of({"#ff0000", "#00ff00"}), colors_of({"#0000ff"}),
                                   colors_of({"#ffffff", "#000000", "#808080"})};
  EXPECT_TRUE(sets.contains(*palette_at(palette, 5, kNoProvider, 0.0f)));
  int fades = 0;
  for (PaletteBlock block = block_at(palette, 5, 0); block.start < 400;
       block = block_at(palette, 5, block.start + block.length)) {
    // Blocks count in bars and palette_at takes beats, four to the bar: a block starting at bar 8
    // starts at beat 32.
    const float start = 4.0f * static_cast<float>(block.start);
    // The fade lasts 2 beats, so from here on the new colours stand still. The shortest block is 4
    // bars, or 16 beats, which keeps both this beat and the one at 3.5 inside it.
    const WorldColors after = *palette_at(palette, 5, kNoProvider, start + 2.0f);
    EXPECT_TRUE(sets.contains(after));
    EXPECT_EQ(*palette_at(palette, 5, kNoProvider, start + 3.5f), after);
    if (block.start == 0) {
      EXPECT_EQ(*palette_at(palette, 5, kNoProvider, 0.5f), after);  // the first block never fades
      continue;
    }
    // Half a beat before the boundary the previous block is long past its own fade, so these are
    // its plain colours. At the boundary itself the fade has not moved yet.
    const WorldColors before = *palette_at(palette, 5, kNoProvider, start - 0.5f);
    EXPECT_EQ(*palette_at(palette, 5, kNoProvider, start), before);
    const WorldColors half = *palette_at(palette, 5, kNoProvider, start + 1.0f);
    // The blend is linear in each channel: one beat into the fade from red to blue gives 0.5, 0,
    // 0.5.
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(half[k][c], (before[k][c] + after[k][c]) / 2.0f, 1e-6f);
    // Neighbouring blocks may show the same set, so only real changes count. Without the check
    // after the loop, a palette that never changed would pass.
    fades += before != after ? 1 : 0;
  }
  EXPECT_GT(fades, 5);
}

TEST(PaletteSources, TheProvidersColoursFallBackToTheSets) {
  WorldPalette palette = two_sets();
  palette.source = PaletteSource::Program;
  // This colour is in none of the sets, so a match proves it came from the provider.
  const WorldColors cued = colors_of({"#123456"});
  const std::vector<PaletteCue> cues{{cued, 0.0f, 16.0f}};
  std::vector<float> asked;
  const PaletteProvider provider = [&](float block_start) {
    asked.push_back(block_start);
    return cue_at(cues, block_start);
  };
  EXPECT_EQ(palette_at(palette, 5, provider, 1.0f), cued);
  // The provider is asked once, with the beat its block starts on and not the beat being drawn:
  // beat 1 asks for 0. A cue therefore holds or fails for a block as a whole.
  EXPECT_EQ(asked, std::vector<float>{0.0f});
  // Past the cue the sets fill in; without sets there is nothing.
  const float late = 4.0f * 200.0f + 3.0f;
  EXPECT_EQ(palette_at(palette, 5, provider, late), palette_at(two_sets(), 5, kNoProvider, late));
  palette.sets.clear();
  EXPECT_EQ(palette_at(palette, 5, provider, late), std::nullopt);
  EXPECT_EQ(palette_at(palette, 5, kNoProvider, 0.0f), std::nullopt);
  EXPECT_EQ(palette_at(WorldPalette{}, 5, kNoProvider, 0.0f), std::nullopt);
}

TEST(PaletteCues, TheFirstCoveringCueWins) {
  const WorldColors a = colors_of({"#ff0000"}), b = colors_of({"#00ff00"});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A cue covers its start but not its end. Beat 3 lies in both of the first two and goes to the
  // earlier one; beat 4 goes to the second. Comparisons with NaN are false, so the last cue covers
  // nothing.
  const std::vector<PaletteCue> cues{{a, 0.0f, 4.0f}, {b, 2.0f, 8.0f}, {a, nan, nan}};
  EXPECT_EQ(cue_at(cues, 0.0f), a);
  EXPECT_EQ(cue_at(cues, 3.0f), a);
  EXPECT_EQ(cue_at(cues, 4.0f), b);
  EXPECT_EQ(cue_at(cues, 8.0f), std::nullopt);
  EXPECT_EQ(cue_at(cues, -1.0f), std::nullopt);
}

TEST(PaletteFade, SkipsColoursThatDoNotRead) {
  WorldPalette palette;
  // An unreadable colour is dropped before filling, so red takes all four places. A set with no
  // readable colour gives white, unlike a palette without sets, which gives nothing.
  palette.sets = {{"#zzzzzz", "#ff0000"}};
  EXPECT_EQ(palette_at(palette, 1, kNoProvider, 0.0f), colors_of({"#ff0000"}));
  palette.sets = {{"bad"}};
  EXPECT_EQ(palette_at(palette, 1, kNoProvider, 0.0f), fill(std::vector<scene::LinearRgb>{}));
}

TEST(WorldBreaks, RiseHoldAndFallInsideEachBreakOnly) {
  WorldBreak off;
  EXPECT_EQ(break_at(off, 1, 100.0f), 0.0f);
  WorldBreak on;
  on.enabled = true;
  // Find the breaks as the spans where the amount is above 0.
  int breaks = 0;
  float rise_start = -1.0f;
  // Quarter beats are exact in a float, so the equality checks on bar lines and on full amounts
  // hold without a tolerance.
  for (float beat = 0.0f; beat < 4.0f * 600.0f; beat += 0.25f) {
    const float amount = break_at(on, 9, beat);
    ASSERT_GE(amount, 0.0f);
    ASSERT_LE(amount, 1.0f);
    if (amount > 0.0f && rise_start < 0.0f) {
      // The amount is still 0 on the starting beat, so the first positive sample comes one step
      // late. Stepping back lands on the bar line, and the rise takes 2 beats from there: half at
      // 1, full at 2.
      rise_start = beat - 0.25f;  // the start of a break, where it is still 0
      EXPECT_EQ(std::fmod(rise_start, 4.0f), 0.0f);
      EXPECT_NEAR(break_at(on, 9, rise_start + 1.0f), 0.5f, 1e-6f);
      EXPECT_EQ(break_at(on, 9, rise_start + 2.0f), 1.0f);
      // Held at full from the end of the rise for at least the shortest break.
      EXPECT_EQ(break_at(on, 9, rise_start + 14.0f), 1.0f);
      ++breaks;
    } else if (amount == 0.0f && rise_start >= 0.0f) {
      // The first sample back at 0 ends the break. One beat earlier the amount is half, as the
      // fall also takes 2 beats, and the whole break lasts at least 4 bars.
      const float end = beat;
      EXPECT_GE(end - rise_start, 16.0f);
      EXPECT_NEAR(break_at(on, 9, end - 1.0f), 0.5f, 1e-6f);
      EXPECT_GE(end - rise_start, 16.0f);
      rise_start = -1.0f;
    }
  }
  // Keeps the test from passing when the walk finds hardly any breaks to check.
  EXPECT_GT(breaks, 10);
  for (const float beat : {kInf, 1e30f}) EXPECT_EQ(break_at(on, 9, beat), 0.0f);
}

TEST(WorldBreaks, TheCommandedBreakHasTheSameEnvelope) {
  // A break from bar 10 for 4 bars covers beats 40 to 56, with 2 beats of rise and fall. Beat 41
  // gives (41 - 40) / 2 = 0.5, and so does beat 55 on the way down. An endless break stays at full
  // after its rise.
  EXPECT_EQ(break_amount(10.0f, 4.0f, 2.0f, 40.0f), 0.0f);
  EXPECT_NEAR(break_amount(10.0f, 4.0f, 2.0f, 41.0f), 0.5f, 1e-6f);
  EXPECT_EQ(break_amount(10.0f, 4.0f, 2.0f, 42.0f), 1.0f);
  EXPECT_EQ(break_amount(10.0f, 4.0f, 2.0f, 55.0f), 0.5f);
  EXPECT_EQ(break_amount(10.0f, 4.0f, 2.0f, 56.0f), 0.0f);
  EXPECT_EQ(break_amount(10.0f, kInf, 2.0f, 42.0f), 1.0f);
}

TEST(BackdropMembers, NameElementsByTypeNameAndPosition) {
  scene::Scene scene;
  vfx::Vfx sparkles;
  sparkles.name = "sparkles";
  vfx::Vfx smoke;
  smoke.name = "smoke";
  scene.elements = {prism::PrismField{}, sparkles, tunnel::FractalTunnel{}, smoke, prism::PrismField{}, sparkles};
  // Indices point into the scene's whole list. A `#` number counts from 0 among the elements of
  // that type, so `prism_field#1` is element 4. A number past the end picks nothing, while a
  // missing or unreadable one is ignored and picks them all. A number after a name picks nothing
  // here.
  const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases{
      {"vfx:sparkles", {1, 5}},  {"vfx", {1, 3, 5}},        {"prism_field", {0, 4}},
      {"prism_field#1", {4}},    {"prism_field#+1", {4}},   {"prism_field#0", {0}},
      {"prism_field#9", {}},     {"prism_field#x", {0, 4}}, {"prism_field#", {0, 4}},
      {"prism_field:a", {}},     {"vfx:", {}},              {"fog", {}},
      {"vfx:sparkles#1", {}},    {"", {}}};
  for (const auto& [spec, want] : cases) EXPECT_EQ(members(scene, spec), want) << spec;
}

TEST(WorldPaletteWalks, TheTopOfTheBarRangeAnswersAtOnce) {
  const WorldPalette palette = two_sets();
  // Beats beyond the range of bars give the colours of beat 0 instead of overflowing or walking
  // on.
  for (const float beat : {kInf, 1e30f})
    EXPECT_EQ(palette_at(palette, 2, kNoProvider, beat), palette_at(palette, 2, kNoProvider, 0.0f));
}

}  // namespace
