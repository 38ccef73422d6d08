/*
 * Checks how a string becomes a placed word: font choice and fallback, kerning, spaces, centring,
 * letter numbering and surface samples. Each test gets its own builder from the fixture, while the
 * font index is built once and shared. Expected distances are sums of the fixture fonts' round
 * metrics, mainly an advance of 0.7 for a letter and 0.25 for a space.
 */
#include <gtest/gtest.h>

#include "fixture_fonts.hpp"
#include "render_text/word_layout.hpp"

namespace mesh = render_text::mesh;
namespace font = render_text::font;
using core::text::Text;

namespace {

class WordLayout : public ::testing::Test {
 protected:
  // A function-local static: the font folder is scanned on first use, and later tests reuse the
  // result.
  static const font::FontIndex& index() {
    static const font::FontIndex built = [] {
      std::vector<font::FontFolder> folders{{fixture_fonts(), false}};
      return font::index_fonts(folders);
    }();
    return built;
  }
  // Depth 0.2 and bevel 0 are fixed here; the tests on centre_z and on the samples' z range rely
  // on them.
  mesh::WordMesh build(std::string text, std::string family = "Fixture Sans", std::uint16_t weight = 400,
                       std::uint32_t particles = 0) {
    Text t;
    t.text = std::move(text);
    t.font = {std::move(family), weight};
    t.depth = 0.2f;
    t.bevel = 0;
    t.particles = particles;
    return builder.build(t);
  }
  // The distance between the centres of two letters.
  float gap(const mesh::WordMesh& word, std::size_t a, std::size_t b) {
    return word.letters.at(b).centre_x - word.letters.at(a).centre_x;
  }
  mesh::WordBuilder builder{index()};
};

}  // namespace

TEST_F(WordLayout, PairsAreKernedFromEverySubtableFormat) {
  struct Case {
    std::string text, family;
    float gap;
  };
  // Without kerning the gap is one advance, 0.7, as for AO. AV loses 0.08 and VA 0.04, so the
  // order of a pair matters; A V is 0.7 + 0.25, with no pair applied.
  const Case cases[] = {
      {"AV", "Fixture Sans", 0.62f},    // version 0, format 0
      {"VA", "Fixture Sans", 0.66f},    // version 0, format 2
      {"A V", "Fixture Sans", 0.95f},   // not across a space
      {"AV", "Fixture Apple", 0.58f},   // version 1, format 3
      {"AO", "Fixture Sans", 0.7f},     // no pair
  };
  for (const auto& c : cases) EXPECT_NEAR(gap(build(c.text, c.family), 0, 1), c.gap, 1e-5) << c.text << " " << c.family;
}

TEST_F(WordLayout, FallbackAndUnmappedCharacters) {
  float b = build("B").width;  // B only Inter has
  EXPECT_GT(b, 0.3f);
  EXPECT_NEAR(build("ABV").width, 0.7f + b + 0.7f, 1e-5);         // B kerned with neither neighbour
  // The unmapped character takes 0.5 and the V after it counts 0.7 - 0.08 = 0.62, so the pair A
  // and V still meets across the gap.
  EXPECT_NEAR(build("A\u0378V").width, 0.7f + 0.5f + 0.62f, 1e-5);  // a gap, still kerned
  EXPECT_EQ(build("A\u0378V").letters.size(), 2u);
}

TEST_F(WordLayout, EmptyAndBlankWords) {
  auto empty = build("", "Fixture Sans", 400, 100);
  EXPECT_TRUE(empty.vertices.empty());
  EXPECT_TRUE(empty.samples.empty());
  // An empty word keeps a small width instead of zero, while three spaces measure 3 x 0.25.
  // Neither has a surface, so the 100 requested particles give no samples.
  EXPECT_FLOAT_EQ(empty.width, 0.1f);
  auto blank = build("   ", "Fixture Sans", 400, 100);
  EXPECT_TRUE(blank.vertices.empty());
  EXPECT_TRUE(blank.samples.empty());
  EXPECT_NEAR(blank.width, 0.75f, 1e-6);
}

TEST_F(WordLayout, TheWordIsCentredAndTrailingSpacesMoveItLeft) {
  auto a = build("A");
  EXPECT_NEAR(a.cap, 0.7f, 1e-6);
  ASSERT_EQ(a.letters.size(), 1u);
  // The outline spans 0 to 0.6, so its middle is 0.3; half the 0.7 advance is then taken off,
  // which gives -0.05. The height works the same way with half the cap height.
  EXPECT_NEAR(a.letters[0].centre_x, 0.3f - 0.35f, 1e-6);
  EXPECT_NEAR(a.letters[0].centre_y, 0.3f - 0.35f, 1e-6);
  EXPECT_NEAR(a.letters[0].half_x, 0.3f, 1e-6);
  EXPECT_NEAR(a.letters[0].centre_z, 0.1f, 1e-6);
  auto spaced = build("A  ");
  // Two trailing spaces widen the word by 0.5, and half of that moves the letter left.
  EXPECT_NEAR(spaced.letters[0].centre_x, a.letters[0].centre_x - 0.25f, 1e-6);
}

TEST_F(WordLayout, LetterIndicesSkipSpaces) {
  auto word = build("A V");
  ASSERT_EQ(word.letters.size(), 2u);
  // The fourth position component is the letter's index. V gets 1, not 2, although it is the third
  // character.
  EXPECT_EQ(word.vertices.front().pos[3], 0);
  EXPECT_EQ(word.vertices.back().pos[3], 1);
}

TEST_F(WordLayout, TheVariableFaceFollowsTheWeightButSpacesDoNot) {
  auto light = build("HH", "Inter", 400), bold = build("HH", "Inter", 700);
  EXPECT_GT(bold.width, light.width);
  ASSERT_FALSE(bold.vertices.empty());
  EXPECT_NE(bold.letters[0].half_x, light.letters[0].half_x);
  // Subtracting the width of HH cancels the letters and leaves what the space adds at that weight.
  float light_space = build("H H", "Inter", 400).width - light.width;
  float bold_space = build("H H", "Inter", 700).width - bold.width;
  EXPECT_NEAR(light_space, bold_space, 1e-6);
}

TEST_F(WordLayout, SamplesLieOnTheWordAndRepeat) {
  EXPECT_TRUE(build("AV", "Fixture Sans", 400, 0).samples.empty());
  auto a = build("AV", "Fixture Sans", 400, 500), b = build("AV", "Fixture Sans", 400, 500);
  ASSERT_EQ(a.samples.size(), 500u);
  EXPECT_EQ(a.samples, b.samples);
  for (const auto& s : a.samples) {
    EXPECT_GE(s[2], 0);
    EXPECT_LE(s[2], 0.2f);
    // The fourth component of a sample names the letter it lies on, here one of two.
    EXPECT_TRUE(s[3] == 0 || s[3] == 1);
  }
}
