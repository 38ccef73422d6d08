// The score bar: its geometry and faces as numbers, the rolling layers, and
// goldens of the bar at rest and mid-roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "draw_fixture.hpp"
#include "overlay_fixture.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/layer.hpp"
#include "stage_overlay/motion.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::elements {
namespace {

using draw::testing::Canvas;
using draw::testing::ground;
using draw::testing::theme_named;
using model::Side;

// Wide enough that the 80 px height, not a fifth of the width (0.2 · 500 = 100), decides the size
// of a face slot. Its vertical middle is 20 + 40 = 60.
constexpr draw::Rect kBox{20, 20, 500, 80};

// The name follows from the side alone, so two teams made for one side can be told apart only by
// score or avatar.
model::Team team(Side side, double score, std::string avatar = {}) {
  model::Team t;
  t.side = side;
  t.score = score;
  t.name = side == Side::Left ? "Mira" : "Jonas";
  t.avatar = std::move(avatar);
  return t;
}

// Holds a battle that is already active; tests for an idle or absent battle have to undo that
// themselves.
FrameInputs with_teams(std::vector<model::Team> teams, std::uint64_t now = 0) {
  FrameInputs inputs;
  inputs.battle.emplace();
  inputs.battle->active = true;
  inputs.battle->teams = std::move(teams);
  inputs.now_ms = now;
  return inputs;
}

model::Host host(std::string name, std::string avatar = {}) {
  model::Host h;
  h.name = std::move(name);
  h.avatar = std::move(avatar);
  return h;
}

// The split is the left team's share of both scores, kept within 0.2 and 0.8 so that neither side
// vanishes. 30 against 10 gives 30 / 40 = 0.75, 100 against 0 would be 1 and stops at 0.8, and 0
// against 0 has no share and rests at 0.5. A negative score ends at the lower limit.
TEST(ScoreBar, SplitFollowsTheScoresWithinAFifth) {
  const themes::Theme& glass = *themes::theme_by_id("glass");
  struct Case {
    double left, right;
    float split;
  };
  for (const Case c : {Case{0, 0, 0.5f}, Case{100, 0, 0.8f}, Case{0, 100, 0.2f}, Case{30, 10, 0.75f},
                       Case{-5, 10, 0.2f}}) {
    SCOPED_TRACE(c.left);
    const auto b = bar(glass, kBox, with_teams({team(Side::Left, c.left), team(Side::Right, c.right)}));
    // Has to be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->split, c.split);
  }
}

TEST(ScoreBar, GeometryAndTheTeamsItShows) {
  themes::Theme theme = *themes::theme_by_id("glass");
  // Frost is switched off first because a frosted theme draws the bar without a slant, as the
  // check after the switch to 0.4 shows.
  theme.frost = 0;
  const auto b = bar(theme, kBox, with_teams({team(Side::Right, 7), team(Side::Left, 3), team(Side::Right, 9)}));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->right, 7);  // the first right team in list order
  EXPECT_EQ(b->left, 3);
  // The slot sets the rest: the bar starts half a slot in, at 20 + 40 = 60, and is one slot
  // narrower than the box, 500 - 80 = 420. The faces are thus centred on the bar's two ends. The
  // height is 0.64 · 80 = 51.2, placed evenly about the middle.
  EXPECT_FLOAT_EQ(b->slot, 80);  // min(0.2 · 500, 80)
  EXPECT_FLOAT_EQ(b->x, 60);
  EXPECT_FLOAT_EQ(b->w, 420);
  EXPECT_FLOAT_EQ(b->h, 51.2f);
  EXPECT_FLOAT_EQ(b->mid, 60);
  EXPECT_FLOAT_EQ(b->y, 60 - 25.6f);
  EXPECT_FLOAT_EQ(b->slant, 0.22f * 51.2f);
  theme.frost = 0.4f;
  EXPECT_EQ(bar(theme, kBox, with_teams({team(Side::Right, 7), team(Side::Left, 3)}))->slant, 0);

  // A bar needs a team on both sides, an active battle and a battle at all; lacking one of these
  // the result is empty, and callers must test it before use.
  EXPECT_FALSE(bar(theme, kBox, with_teams({team(Side::Left, 1), team(Side::Left, 2)})));
  FrameInputs idle = with_teams({team(Side::Left, 1), team(Side::Right, 2)});
  idle.battle->active = false;
  EXPECT_FALSE(bar(theme, kBox, idle));
  EXPECT_FALSE(bar(theme, kBox, FrameInputs{}));
}

TEST(ScoreBar, FacesAndTheirSlots) {
  const model::Element element;
  model::Team three = team(Side::Left, 0, "team.png");
  // The host with the blank name is dropped, so Ana, Bo and Cy stay in their order. In the team
  // below only Ana has a name, and a single named host gives way to the team's own avatar.
  three.hosts = {host("Ana", "a.png"), host("Bo"), host("  "), host("Cy")};
  model::Team one = team(Side::Right, 0, "team.png");
  one.hosts = {host("Ana"), host("")};
  model::Team six = team(Side::Right, 0);
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) six.hosts.push_back(host(name));

  const auto people = faces(element, three);
  ASSERT_EQ(people.size(), 3u);
  EXPECT_EQ(people[0].avatar, "a.png");
  EXPECT_EQ(people[2].name, "Cy");
  const auto own = faces(element, one);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].avatar, "team.png");
  // Six named hosts are cut to four faces.
  EXPECT_EQ(faces(element, six).size(), 4u);

  const FrameInputs inputs = with_teams({three, one});
  const auto b = bar(*themes::theme_by_id("glass"), kBox, inputs);
  const auto slots = score_slots(element, *inputs.battle, *b);
  ASSERT_TRUE(slots);
  // With a slot of 80 three faces get a radius of 28 and stand 1.25 · 28 = 35 apart. From the
  // bar's left end at 60 their centres are 130, 95 and 60, and the extent is 70 + 28 = 98. A lone
  // face fills the slot with radius 40.
  const float radius = 0.7f * b->slot / 2;
  EXPECT_FLOAT_EQ(slots->left.radius, radius);
  ASSERT_EQ(slots->left.x.size(), 3u);
  EXPECT_FLOAT_EQ(slots->left.x[0], b->x + 2 * 1.25f * radius);  // innermost first
  EXPECT_FLOAT_EQ(slots->left.x[2], b->x);
  EXPECT_FLOAT_EQ(slots->left.extent, 2 * 1.25f * radius + radius);
  EXPECT_FLOAT_EQ(slots->right.radius, b->slot / 2);
  EXPECT_EQ(slots->right.x, std::vector<float>{b->x + b->w});
  EXPECT_FLOAT_EQ(slots->right.extent, b->slot / 2);

  const auto four = score_slots(element, *with_teams({three, six}).battle, *b);
  // Four faces shrink further than three: 0.62 · 80 / 2 = 24.8.
  EXPECT_FLOAT_EQ(four->right.radius, 0.62f * b->slot / 2);
  EXPECT_EQ(four->right.x.size(), 4u);
}

// A three-digit hex colour and a value that is not a string both fall back to the side's default
// colour.
TEST(ScoreBar, TeamColoursComeFromValidOptions) {
  model::Element element;
  element.opts.set("leftColor", json::Value("#00ff00"));
  element.opts.set("rightColor", json::Value("#FFF"));
  const TeamColors colors = team_colors(element);
  EXPECT_EQ(colors.left, (themes::Rgb{0, 255, 0}));
  EXPECT_EQ(colors.right, kRightTeamColor);
  element.opts.set("leftColor", json::Value(5.0));
  EXPECT_EQ(team_colors(element).left, kLeftTeamColor);
}

// The bar as the element kinds draw it at rest.
void at_rest(Canvas& c, const model::Element& element, const FrameInputs& inputs) {
  // Each step paints over the one before. The faces come last because they reach half a slot into
  // the bar at either end.
  const auto b = bar(c.theme, kBox, inputs);
  ASSERT_TRUE(b);
  score_body(c.surface, element, *b, b->split);
  score_split(c.surface, *b);
  score_numbers(c.surface, element, inputs, *b);
  score_faces(c.surface, element, inputs, *b);
}

class ScoreBarGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(ScoreBarGolden, AtRest) {
  // Leaves a margin of 20 px around the box on every side.
  Canvas c(540, 120, theme_named(GetParam()));
  ground(c.surface);
  model::Element element;
  // Sets the split at 48250 / 85150, about 0.57, clear of both limits.
  model::Team left = team(Side::Left, 48250);
  left.hosts = {host("Ana"), host("Bo"), host("Cy")};
  at_rest(c, element, with_teams({left, team(Side::Right, 36900)}));
  EXPECT_TRUE(test_support::matches_golden(std::string("score-bar-") + GetParam(), c.width, c.height, c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Themes, ScoreBarGolden, ::testing::Values("glass", "esports"));

// A score change carried in at `start` and the frames that follow it.
class Rolling : public ::testing::Test {
 protected:
  // The layer cache and busy flag live outside the fixture, so they are reset before each test.
  // The first carry has no predecessor and must come before the copy, so that the second one
  // starts from settled motion. The share of the first team goes from 10 / 40 = 0.25 to 20 / 50 =
  // 0.4, which no limit cuts off.
  void SetUp() override {
    layer::CACHE.clear();
    layer::BUSY = false;
    before = model::BattleState::sample(0);
    before.teams[0].score = 10;
    before.teams[1].score = 30;
    motion::carry_motion(nullptr, before, 0);
    after = before;
    after.teams[0].score = 20;
    motion::carry_motion(&before, after, kStart);
  }
  void TearDown() override { layer::CACHE.clear(); }

  // Every frame shows the same battle state; the clock alone moves the roll.
  FrameInputs at(std::uint64_t now) const {
    FrameInputs inputs;
    inputs.battle = after;
    inputs.now_ms = now;
    return inputs;
  }

  // One frame: a fresh canvas with the rolling bar stamped on it.
  void frame(Canvas& c, std::uint64_t now) const {
    // Cleared for each frame so that a flag set by one frame cannot hold back the next.
    layer::BUSY = false;
    ground(c.surface);
    const FrameCtx ctx{c.surface, c.width, c.height, c.theme, c.surface.unit()};
    score_rolling(ctx, model::Element{}, kBox, at(now), StampSettings{});
  }

  static constexpr std::uint64_t kStart = 100000;
  model::BattleState before, after;
};

// Eight frames, 40 ms apart, share one cache. Comparing layer addresses with those of the first
// frame shows that the layers are reused, while the pixels must still change.
TEST_F(Rolling, TheThreeLayersAreBuiltOnceWhileSplitAndNumbersMove) {
  Canvas c(540, 120, theme_named("glass"));
  std::vector<const layer::Layer*> built;
  std::vector<std::vector<std::uint8_t>> frames;
  const std::filesystem::path folder = testing::output_folder("score-roll");
  for (std::uint64_t t = 0; t <= 280; t += 40) {
    frame(c, kStart + t);
    ASSERT_EQ(layer::CACHE.size(), 3u) << t;
    std::vector<const layer::Layer*> now;
    for (const layer::Entry& e : layer::CACHE) now.push_back(e.layer.get());
    if (built.empty()) built = now;
    EXPECT_EQ(now, built) << "a rolling layer was built again at " << t;
    frames.push_back(c.pixels);
    testing::write_png(folder / ("frame-" + std::to_string(t) + ".png"), c.width, c.height, c.pixels);
  }
  // Also demands that the roll is still moving after 240 ms, or the last two frames would be
  // equal.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
  // The scores are not part of the keys.
  Canvas other(540, 120, theme_named("glass"));
  const FrameCtx ctx{other.surface, other.width, other.height, other.theme, other.surface.unit()};
  for (const std::string_view name : kRollingLayers)
    EXPECT_EQ(rolling_key(ctx, model::Element{}, kBox, at(kStart), name),
              rolling_key(ctx, model::Element{}, kBox, at(kStart + 200), name));
  // The layer's name is part of the key, otherwise the sides would share one picture.
  EXPECT_NE(rolling_key(ctx, model::Element{}, kBox, at(kStart), "left"),
            rolling_key(ctx, model::Element{}, kBox, at(kStart), "right"));
}

// Without settings one call prepares a single layer and stamps nothing. The canvas gets no ground
// here, so any drawing would show as a nonzero byte.
TEST_F(Rolling, WithoutStampSettingsOnlyPreparesOneLayer) {
  Canvas c(540, 120, theme_named("glass"));
  const FrameCtx ctx{c.surface, c.width, c.height, c.theme, c.surface.unit()};
  score_rolling(ctx, model::Element{}, kBox, at(kStart), std::nullopt);
  EXPECT_EQ(layer::CACHE.size(), 1u);
  EXPECT_TRUE(std::ranges::all_of(c.pixels, [](std::uint8_t b) { return b == 0; }));
}

// Caught 120 ms in, while split and numbers are between their old and new values.
TEST_F(Rolling, MidRollGolden) {
  Canvas c(540, 120, theme_named("glass"));
  frame(c, kStart + 120);
  EXPECT_TRUE(test_support::matches_golden("score-bar-rolling", c.width, c.height, c.pixels));
}

}  // namespace
}  // namespace stage_overlay::elements
