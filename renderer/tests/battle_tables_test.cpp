// The battle scene's pure tables: camera and quad arithmetic, the timer and
// score words, the share bar, the side colours and which team is which side.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/battle3d/battle_layout.hpp"
#include "renderer/battle3d/battle_math.hpp"

namespace renderer::battle3d {
namespace {

using stage_overlay::model::BattleState;
using stage_overlay::model::Element;
using stage_overlay::model::Side;
using stage_overlay::model::Team;

constexpr float kWide = 16.0f / 9.0f;

// Matrices are stored by column, so row r of column c sits at index c * 4 + r. The sum runs over
// the columns, and `out` has to start at zero because each row is accumulated.
Vec4 transform(const Mat4& m, Vec4 p) {
  Vec4 out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r] += m[c * 4 + r] * p[c];
  return out;
}

TEST(BattleQuadTest, ShadeFollowsTheFacingAxisAndTintIsPremultiplied) {
  struct Case {
    const char* name;
    Mat4 model;
    Vec4 tint;
    Vec4 expected_tint;
  };
  // The third column is set parallel to the light, so the shade is exactly 1 and only the alpha of
  // 0.5 darkens the colour.
  Mat4 facing_light = scaling(1, 1, 1);
  facing_light[8] = 0.3f, facing_light[9] = 0.5f, facing_light[10] = 0.8f;
  // A column of zero or infinite length has no direction to normalise. Both must end at the 0.72
  // floor, not at NaN.
  Mat4 infinite = scaling(1, 1, 1);
  infinite[10] = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"flat third column", scaling(1, 1, 0), {1, 0.5f, 0.25f, 1}, {0.72f, 0.36f, 0.18f, 1}},
      {"infinite third column", infinite, {1, 1, 1, 1}, {0.72f, 0.72f, 0.72f, 1}},
      {"facing the light", facing_light, {1, 1, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"facing the viewer", scaling(2, 3, 1), {1, 1, 1, 1}, {0.9462742f, 0.9462742f, 0.9462742f, 1}},
      {"facing away", scaling(1, 1, -1), {1, 1, 1, 1}, {0.72f, 0.72f, 0.72f, 1}},
      {"transparent", facing_light, {1, 0.5f, 0.25f, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const QuadUniform uniform = quad_uniform(c.model, scaling(1, 1, 1), c.tint, kWholeTexture);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(uniform.tint[i], c.expected_tint[i], 1e-5) << c.name << " channel " << i;
    EXPECT_EQ(uniform.uv, kWholeTexture) << c.name;
  }
}

// The origin is first moved to (1, 2, 3) and then scaled to (2, 8, 3). Multiplied the other way
// round, the scaling would leave the origin alone and the result would be (1, 2, 3), so this point
// tells the two orders apart.
TEST(BattleQuadTest, MvpIsViewProjectionTimesModel) {
  const Mat4 model = translation(1, 2, 3);
  const Mat4 view_projection = scaling(2, 4, 1);
  const QuadUniform uniform = quad_uniform(model, view_projection, {1, 1, 1, 1}, {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(transform(uniform.mvp, {0, 0, 0, 1}), (Vec4{2, 8, 3, 1}));
  EXPECT_EQ(uniform.uv, (Vec4{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(BattleCameraTest, ProjectionColumns) {
  const Mat4 p = projection(kWide);
  // Written column by column. The 2 is the vertical focal length, divided by the aspect ratio for
  // x. The two depth terms match a near plane at 0.05 and a far plane at 200 with depths from 0 to
  // 1: 200 / (0.05 - 200) = -1.00025 and 0.05 times that is -0.0500125. The -1 in the third column
  // makes clip w the distance in front of the viewer.
  const Mat4 expected{2 / kWide, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.0002501f, -1, 0, 0, -0.050012507f, 0};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
}

// Layout coordinates run from 0 to 1 with v pointing down, while clip y points up, hence 1 - 2 *
// v. For example (0.25, 0.75) must land on (-0.5, -0.5) after the division by w.
TEST(BattleCameraTest, TheLayoutPlaneExactlyFillsTheView) {
  const LayoutPlane plane{kWide};
  const Mat4 p = projection(kWide);
  for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}}) {
    const Vec4 clip = transform(p, {plane.x(u), plane.y(v), kLayoutDepth, 1});
    EXPECT_NEAR(clip[0] / clip[3], 2 * u - 1, 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 1 - 2 * v, 1e-5);
  }
  // With a focal length of 2 the view is 3 units high at distance 3, so half the layout height is
  // 1.5 and half the width is 1.5 times the aspect ratio.
  EXPECT_FLOAT_EQ(plane.width(0.5f), 1.5f * kWide);
  EXPECT_FLOAT_EQ(plane.height(0.5f), 1.5f);
}

TEST(BattleCameraTest, AWordSiteIsCentredOnItsBoxAndAPositiveYawTurnsItsRightEdgeAway) {
  const Mat4 site = site_view_projection(kWide, 0.25f, 0.75f, 0);
  const Vec4 centre = transform(site, {0, 0, kLayoutDepth, 1});
  EXPECT_NEAR(centre[0] / centre[3], -0.5f, 1e-5);
  EXPECT_NEAR(centre[1] / centre[3], -0.5f, 1e-5);
  // Clip w is the distance from the viewer, so this also fixes the depth at which a word is
  // placed.
  EXPECT_NEAR(centre[3], 3, 1e-5);
  // A turn about the word's own centre keeps that centre at distance 3. A turn about the viewer
  // would swing it sideways and change its distance.
  const Mat4 yawed = site_view_projection(kWide, 0.5f, 0.5f, 0.3f);
  EXPECT_NEAR(transform(yawed, {0, 0, kLayoutDepth, 1})[3], 3, 1e-5) << "turned about its centre";
  EXPECT_GT(transform(yawed, {1, 0, kLayoutDepth, 1})[3], 3);  // further from the viewer
}

// A width of 2048 still doubles to 4096, while 2049 keeps its size in both directions. A zero side
// counts as one pixel, so the target is never empty and the aspect ratio never divides by zero.
TEST(BattleCameraTest, WordsTargetsAreTwiceTheSizeUpTo2048Pixels) {
  struct Case {
    std::uint32_t w, h;
    TargetSize expected;
  };
  for (const Case& c : {Case{0, 0, {2, 2}}, Case{0, 100, {2, 200}}, Case{1920, 1080, {3840, 2160}},
                        Case{2048, 100, {4096, 200}}, Case{2049, 100, {2049, 100}}, Case{2560, 1440, {2560, 1440}}})
    EXPECT_EQ(words_target_size(c.w, c.h), c.expected) << c.w << " x " << c.h;
  EXPECT_FLOAT_EQ(aspect_of(0, 0), 1);
  EXPECT_FLOAT_EQ(aspect_of(1920, 0), 1920);
}

TEST(BattleCameraTest, SiteFrameRows) {
  Mat4 view_projection{};
  // Each entry gets its own number, so a transposed or shifted matrix would show. Rows 11 to 14
  // must hold the four columns in order, starting with 1, 2, 3, 4.
  for (int i = 0; i < 16; ++i) view_projection[i] = static_cast<float>(i + 1);
  const SiteFrame frame = site_frame({3840, 2160}, 12.5f, view_projection, kWide);
  // The frame is a flat list of floats, four to a row, so row r starts at index r * 4.
  auto row = [&](int r) { return Vec4{frame[r * 4], frame[r * 4 + 1], frame[r * 4 + 2], frame[r * 4 + 3]}; };
  EXPECT_EQ(row(0), (Vec4{3840, 2160, 12.5f, 0}));
  EXPECT_EQ(row(4), (Vec4{0.02f, 0.02f, 0.04f, 1}));
  EXPECT_EQ(row(6), (Vec4{1, 1, 1, 1}));
  EXPECT_EQ(row(11), (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(row(14), (Vec4{13, 14, 15, 16}));
  EXPECT_EQ(row(16), (Vec4{0, 0, -1, kWide}));
  EXPECT_EQ(row(19), (Vec4{1.5f, 2.5f, 2.0f, 0.25f}));
  // These rows must stay zero, which catches a value written to the wrong row.
  for (int r : {1, 2, 3, 7, 10, 20, 27}) EXPECT_EQ(row(r), (Vec4{})) << r;
}

Element element(stage_overlay::model::Kind::Id kind, float x, float y, float w, float h, bool visible = true) {
  Element e;
  e.id = "e";
  e.kind = kind;
  e.x = x, e.y = y, e.w = w, e.h = h;
  e.visible = visible;
  return e;
}

// The final state needs more than 0 and at most 10000 ms left. The text rounds down to whole
// seconds: 10001 ms already reads 00:10 without being final, and 1 ms reads 00:00 while still
// final. Time past the end shows 00:00, yet `remaining_ms` keeps its negative value.
TEST(BattleTimerTest, TheLastTenSecondsAreRedLargerAndPulsing) {
  const std::uint64_t now = 1'700'000'000'000;
  const Element timer = element(stage_overlay::model::Kind::Timer, 0.4f, 0.1f, 0.2f, 0.1f);
  struct Case {
    double left_ms;
    bool final;
    const char* text;
  };
  for (const Case& c : {Case{10000, true, "00:10"}, Case{10001, false, "00:10"}, Case{1, true, "00:00"},
                        Case{0, false, "00:00"}, Case{-5000, false, "00:00"}, Case{75000, false, "01:15"}}) {
    BattleState battle;
    battle.ends_at_ms = static_cast<double>(now) + c.left_ms;
    const TimerWord word = timer_word(battle, timer, kWide, now);
    EXPECT_EQ(word.final, c.final) << c.left_ms;
    EXPECT_EQ(word.text.text, c.text) << c.left_ms;
    EXPECT_EQ(word.text.color, c.final ? kWarningIndex : kWhiteIndex) << c.left_ms;
    EXPECT_EQ(word.text.color2, word.text.color);
    EXPECT_EQ(word.text.kick, 1);
    EXPECT_DOUBLE_EQ(word.remaining_ms, c.left_ms);
    // The final box grows by 1.35 about its own centre, so the centre stays at (0.5, 0.15) while
    // the corner moves. Scaling from the corner would make the word jump when the last ten seconds
    // begin.
    const float s = c.final ? 1.35f : 1.0f;
    EXPECT_NEAR(word.box.w, 0.2f * s, 1e-6) << c.left_ms;
    EXPECT_NEAR(word.box.h, 0.1f * s, 1e-6);
    EXPECT_NEAR(word.box.centre_u(), 0.5f, 1e-6);
    EXPECT_NEAR(word.box.centre_v(), 0.15f, 1e-6);
    // 5 characters in a box 0.1 high at 16:9.
    EXPECT_NEAR(word.text.size, std::min(0.2f * s, 0.1f * s * 5 * 0.62f / kWide), 1e-6);
  }
}

TEST(BattleWordTest, WordsAreNeonShowAtOnceAndHoldForGood) {
  const auto word = word_text("12", 1, 0.3f, 0);
  EXPECT_EQ(word.material, core::text::TextMaterial::Neon);
  EXPECT_EQ(word.anim.enter_bars, 0.0f);
  EXPECT_EQ(word.anim.hold_bars, 1e9f);
  EXPECT_EQ(word.particles, 0u);
  EXPECT_EQ(word.height, 0);
  // Everything else keeps the defaults.
  auto expected = core::text::Text::from_word("12");
  // Only the fields that a battle word overrides are changed on a default word. The comparison of
  // the whole text then fails if `word_text` touches any other field.
  expected.material = word.material, expected.color = expected.color2 = 1, expected.size = 0.3f;
  expected.height = 0, expected.particles = 0, expected.anim.enter_bars = 0, expected.anim.hold_bars = 1e9f;
  expected.kick = 0;
  EXPECT_EQ(word, expected);
}

// Each word takes 42% of the box's width and 60% of its height. The right one starts at 58%, so it
// ends flush with the box's right edge: 0.1 + 0.58 * 0.8 = 0.564, plus 0.336 gives 0.9. The yaws
// are mirrored.
TEST(BattleWordTest, ScoreWordsFillTheirHalfOfTheScoreBox) {
  Team scored_team;
  scored_team.score = 1234;  // "1,234"
  const Box score{0.1f, 0.05f, 0.8f, 0.1f};
  const ScoreWord left = score_word(scored_team, score, false, kWide);
  EXPECT_EQ(left.text.text, "1,234");
  EXPECT_EQ(left.box, (Box{0.1f, 0.05f, 0.42f * 0.8f, 0.6f * 0.1f}));
  EXPECT_FLOAT_EQ(left.yaw, 0.3f);
  EXPECT_EQ(left.layer, 1u);
  EXPECT_EQ(left.text.color, 0u);
  EXPECT_EQ(left.text.kick, 0);
  // The height is the limit here: 0.06 * 5 * 0.62 / 1.778 is about 0.105, well below the box width
  // of 0.336. The comma counts as one of the five characters.
  EXPECT_NEAR(left.text.size, 0.06f * 5 * 0.62f / kWide, 1e-6);
  const ScoreWord right = score_word(scored_team, score, true, kWide);
  EXPECT_NEAR(right.box.x, 0.1f + 0.58f * 0.8f, 1e-6);
  EXPECT_FLOAT_EQ(right.yaw, -0.3f);
  EXPECT_EQ(right.layer, 2u);
  EXPECT_EQ(right.text.color, 1u);

  EXPECT_FLOAT_EQ(word_size(0.01f, 0.01f, 1, kWide), 0.05f);  // at least 0.05
  EXPECT_FLOAT_EQ(word_size(3, 3, 9, kWide), 1);              // at most 1
  // A NaN height must not spread into the size; the width alone then decides.
  EXPECT_FLOAT_EQ(word_size(0.5f, std::numeric_limits<float>::quiet_NaN(), 3, kWide), 0.5f);
  EXPECT_FLOAT_EQ(word_size(0.5f, 0.1f, 0, 1), 0.062f);  // an empty text counts one character
}

Team scored_team(Side side, double score) {
  Team t;
  t.side = side;
  t.score = score;
  return t;
}

// The ratio is left / (left + right), kept between 0.03 and 0.97 so that both sides stay visible;
// 300 against 100 gives 0.75. A negative score or a missing team counts as zero. When nothing is
// positive, or the sum is infinite, the bar is split in the middle.
TEST(BattleShareTest, TheBarSplitsByPositiveScores) {
  struct Case {
    std::vector<Team> teams;
    float ratio;
  };
  const Case cases[] = {
      {{scored_team(Side::Left, 0), scored_team(Side::Right, 0)}, 0.5f},
      {{scored_team(Side::Left, 1000), scored_team(Side::Right, 0)}, 0.97f},
      {{scored_team(Side::Left, 0), scored_team(Side::Right, 1000)}, 0.03f},
      {{scored_team(Side::Left, -50), scored_team(Side::Right, 100)}, 0.03f},
      {{scored_team(Side::Left, 300), scored_team(Side::Right, 100)}, 0.75f},
      {{scored_team(Side::Left, 10)}, 0.97f},
      {{scored_team(Side::Left, 0)}, 0.5f},
      {{}, 0.5f},
      {{scored_team(Side::Left, std::numeric_limits<double>::infinity()), scored_team(Side::Right, 1)}, 0.5f},
  };
  for (const Case& c : cases) {
    BattleState battle;
    battle.teams = c.teams;
    EXPECT_FLOAT_EQ(share_ratio(sides_of(battle)), c.ratio) << c.teams.size();
  }
}

// `sides_of` returns pointers into `battle.teams`, so the tests compare addresses. It is called
// again after each assignment to the list, because pointers from before may no longer be valid.
TEST(BattleSidesTest, LeftAndRightTeams) {
  BattleState battle;
  battle.teams = {scored_team(Side::Right, 1), scored_team(Side::Left, 2)};
  EXPECT_EQ(sides_of(battle).left, &battle.teams[1]);
  EXPECT_EQ(sides_of(battle).right, &battle.teams[0]);

  battle.teams = {scored_team(Side::Left, 1)};
  EXPECT_EQ(sides_of(battle).left, &battle.teams[0]);
  EXPECT_EQ(sides_of(battle).right, nullptr);

  // A single right team is the first team as well: it shows on both sides.
  battle.teams = {scored_team(Side::Right, 1)};
  EXPECT_EQ(sides_of(battle).left, &battle.teams[0]);
  EXPECT_EQ(sides_of(battle).right, &battle.teams[0]);

  // Without a team marked right, the second entry of the list takes that side, whatever its own
  // side says.
  battle.teams = {scored_team(Side::Left, 1), scored_team(Side::Left, 2)};
  EXPECT_EQ(sides_of(battle).right, &battle.teams[1]);
}

// Anything but a string of '#' and six hex digits falls back to the side's default: a missing '#',
// five digits, a letter beyond f, a number or null. A bad left colour leaves the right one alone.
TEST(BattleColourTest, SideColoursTakeOnlyHashAndSixHexDigits) {
  struct Case {
    json::Value value;
    Rgb expected;
  };
  const Case cases[] = {
      {"#12AB3f", {0x12, 0xab, 0x3f}}, {"12ab3f", kLeftDefault}, {"#12ab3", kLeftDefault},
      {"#12ab3g", kLeftDefault},       {0x12ab3f, kLeftDefault}, {nullptr, kLeftDefault},
  };
  for (const Case& c : cases) {
    Element score = element(stage_overlay::model::Kind::Score, 0, 0, 1, 1);
    score.opts.set("leftColor", c.value);
    const SideColours colours = side_colours(&score);
    EXPECT_EQ(colours.left, c.expected);
    EXPECT_EQ(colours.right, kRightDefault);
  }
  Element score = element(stage_overlay::model::Kind::Score, 0, 0, 1, 1);
  score.opts.set("leftColor", "#12AB3f");
  // The palette order is left, right, white, red, and words pick their colour by index into it.
  // Colours are written back in lower case, whatever case the option used.
  EXPECT_EQ(palette_of(side_colours(&score)), (Palette{"#12ab3f", "#2f7bff", "#ffffff", "#ff3344"}));
  EXPECT_EQ(palette_of(side_colours(nullptr)), (Palette{"#ff2d6f", "#2f7bff", "#ffffff", "#ff3344"}));
  const auto tint = linear_tint({255, 0, 128});
  EXPECT_FLOAT_EQ(tint[0], 1);
  EXPECT_FLOAT_EQ(tint[1], 0);
  // Colours are made linear with a plain 2.2 power: 128 / 255 = 0.502 becomes about 0.22. The ends
  // 0 and 1 are unchanged.
  EXPECT_NEAR(tint[2], std::pow(128.0f / 255, 2.2f), 1e-6);
  EXPECT_FLOAT_EQ(tint[3], 1);
}

TEST(BattleLayoutTest, OnlyTheFirstVisibleElementOfAKindCounts) {
  stage_overlay::model::OverlayLayout layout;
  // The first timer is hidden and has to be skipped; of the two visible ones the earlier in the
  // list wins.
  layout.elements = {element(stage_overlay::model::Kind::Timer, 0.1f, 0, 0, 0, false),
                     element(stage_overlay::model::Kind::Timer, 0.2f, 0, 0, 0),
                     element(stage_overlay::model::Kind::Timer, 0.3f, 0, 0, 0)};
  EXPECT_EQ(first_visible(layout, stage_overlay::model::Kind::Timer), &layout.elements[1]);
  EXPECT_EQ(first_visible(layout, stage_overlay::model::Kind::Score), nullptr);
}

}  // namespace
}  // namespace renderer::battle3d
