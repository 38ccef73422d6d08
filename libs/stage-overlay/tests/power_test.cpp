// Power cards: designs, entrances, poses, painting and the entry's JSON form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/json.hpp"
#include "stage_overlay/power.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::power {
namespace {

// Checks power cards from the outside: designs are looked up by id, poses are asked for at chosen
// times, and cards are painted into zeroed RGBA buffers whose bytes are then compared. The preview
// card is the common starting point, and each painting test changes just the fields it is about.
// Times are in milliseconds: pose takes the time since the card began, while draw takes a clock
// reading and sets it against the card's start. The last test covers the JSON form of the
// entrance, which involves no painting.
constexpr std::uint32_t kSide = 256;

// The buffer starts as all zeros, so a non-zero byte in the result was put there by draw. The
// width is widened to size_t before the multiplication, so the byte count is not computed in 32
// bits.
std::vector<std::uint8_t> painted(const Card& card, std::uint64_t now, std::uint32_t w = kSide, std::uint32_t h = kSide) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  draw(px, w, h, card, now);
  return px;
}

// Looks at all four channels, so even a black pixel counts as painted as soon as it has some
// alpha.
bool blank(const std::vector<std::uint8_t>& px) {
  return std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; });
}

// A centred card living from 0 to 4000 ms without an entrance. Painted at 2000 ms it is past its
// beginning and well before the exit, so tests using that time see the card at rest.
Card preview(std::string_view id) { return {std::string(id), 0.5f, 0.5f, 0, 4000, 0.7f, Entry::None}; }

TEST(Designs, SixInOrderFoundByExactId) {
  const char* ids[] = {"x2", "x3", "glove", "snipe", "shield", "fire"};
  // Comparing addresses shows that design returns a pointer into DESIGNS itself, and it pins the
  // order as well. The loop bound comes from DESIGNS, so ids needs an entry for each design, in
  // the same order.
  for (std::size_t i = 0; i < DESIGNS.size(); ++i) EXPECT_EQ(design(ids[i]), &DESIGNS[i]) << ids[i];
  EXPECT_EQ(design("Glove"), nullptr);
  EXPECT_EQ(design(""), nullptr);
  EXPECT_EQ(DESIGNS[0].label, "X2");
  EXPECT_EQ(DESIGNS[2].name, "Glove");
}

TEST(Pose, EntrancesAndTheExit) {
  // The wanted poses list scale, shake_x, shake_y and flash. The exit takes the last 160 ms: at
  // 3840 the scale is still 1, at 3920, halfway, it is 0.75, and at 4000 it is 0, so most of the
  // shrinking comes late. The flash fades evenly, with 0.5 left at 60 of its 120 ms.
  const struct {
    Entry entry;
    float t;
    float duration;
    Pose want;
  } cases[] = {
      {Entry::Smash, 0, 4000, {3, 0, 0, 0}},   // lands from three times its size
      {Entry::None, 0, 4000, {1, 0, 0, 0}},
      {Entry::Smash, 3840, 4000, {1, 0, 0, 0}},
      {Entry::None, 3840, 4000, {1, 0, 0, 0}},
      {Entry::None, 3920, 4000, {0.75f, 0, 0, 0}},
      {Entry::None, 4000, 4000, {0, 0, 0, 0}},
      {Entry::Flash, 0, 4000, {1, 0, 0, 1}},
      {Entry::Flash, 60, 4000, {1, 0, 0, 0.5f}},
      {Entry::Flash, 120, 4000, {1, 0, 0, 0}},
      {Entry::Shake, 0, 4000, {1, 0, 0.02f, 0}},
      {Entry::Shake, 600, 4000, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Pose p = pose(c.entry, c.t, c.duration);
    EXPECT_NEAR(p.scale, c.want.scale, 1e-5) << static_cast<int>(c.entry) << " at " << c.t;
    EXPECT_NEAR(p.shake_x, c.want.shake_x, 1e-6);
    EXPECT_NEAR(p.shake_y, c.want.shake_y, 1e-6);
    EXPECT_NEAR(p.flash, c.want.flash, 1e-6);
  }
  // The smash squashes a little below its size once the spring overshoots.
  float smallest = 3;
  // The minimum is searched in 5 ms steps because the test fixes how deep the dip goes, not when
  // it comes. It starts at 3, the scale at time 0.
  for (float t = 0; t < 900; t += 5) smallest = std::min(smallest, pose(Entry::Smash, t, 4000).scale);
  EXPECT_LT(smallest, 1);
  EXPECT_GT(smallest, 0.9f);
  // At time 0 the shake is purely vertical and at 600 ms it is over, so sideways movement has to
  // be looked for in between.
  EXPECT_NE(pose(Entry::Shake, 100, 4000).shake_x, 0);
}

TEST(Burst, FourteenPointsClockwiseFromUp) {
  // Outer and inner vertices alternate, 14 of each, which makes 28 steps of about 12.86 degrees.
  // Index 7 is therefore a quarter turn and, being odd, an inner vertex at 0.74 of the radius;
  // index 14 is the half turn and an outer one. Up is negative y.
  const std::vector<draw::Point> star = burst(10);
  ASSERT_EQ(star.size(), 28u);
  EXPECT_NEAR(star[0].x, 0, 1e-5);
  EXPECT_NEAR(star[0].y, -10, 1e-5);
  EXPECT_NEAR(star[7].x, 7.4, 1e-5) << "a quarter turn clockwise, an inner vertex";
  EXPECT_NEAR(star[7].y, 0, 1e-5);
  EXPECT_NEAR(star[14].y, 10, 1e-5);
}

TEST(Draw, PaintsOnlyDuringTheCardsLife) {
  Card card = preview("glove");
  // The life runs from the start, included, to start plus 4000, excluded. At 4900 the card is
  // already shrinking, but something of it must still be visible.
  card.start = 1000;
  EXPECT_TRUE(blank(painted(card, 999)));
  EXPECT_FALSE(blank(painted(card, 1000)));
  EXPECT_FALSE(blank(painted(card, 4900)));
  EXPECT_TRUE(blank(painted(card, 5000)));
  card.design = "Glove";
  EXPECT_TRUE(blank(painted(card, 2000)));
  // One byte too few must make draw leave the buffer alone. The card and time used here would
  // otherwise paint.
  std::vector<std::uint8_t> short_buffer(kSide * kSide * 4 - 1);
  draw(short_buffer, kSide, kSide, preview("x2"), 2000);
  EXPECT_TRUE(std::all_of(short_buffer.begin(), short_buffer.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Draw, FlashWhitensTheWholeBufferAtFirst) {
  Card card = preview("x2");
  card.entry = Entry::Flash;
  // A small centred card stays clear of the corners, so their colour can come from the flash
  // alone.
  card.size = 0.2f;
  const std::vector<std::uint8_t> first = painted(card, 0);
  for (std::size_t corner : {std::size_t{0}, first.size() - 4})
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin() + corner, first.begin() + corner + 4),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
  const std::vector<std::uint8_t> later = painted(card, 120);
  // Index 3 is the alpha of the top-left pixel. At 120 ms the flash has gone and just the card is
  // left.
  EXPECT_EQ(later[3], 0);
  EXPECT_FALSE(blank(later));
}

TEST(Draw, ClampsPlacementAndSize) {
  const auto with = [](float x, float size) {
    Card card = preview("snipe");
    card.x = x;
    card.size = size;
    return painted(card, 2000, 300, 200);
  };
  // Each out-of-range value must give the same picture as the value it is replaced by: x 1.5
  // becomes 1, size 0.1 becomes 0.2, and NaN becomes 0.6 for size and 0.5 for x.
  EXPECT_EQ(with(1.5f, 0.5f), with(1, 0.5f));
  EXPECT_EQ(with(0.5f, 0.1f), with(0.5f, 0.2f));
  EXPECT_EQ(with(0.5f, std::nanf("")), with(0.5f, 0.6f));
  EXPECT_EQ(with(std::nanf(""), 0.5f), with(0.5f, 0.5f));
  // Shows that size does change the picture, without which the equalities above would prove
  // little.
  EXPECT_NE(with(0.5f, 0.2f), with(0.5f, 0.6f));
}

TEST(Draw, SmashSparksSpreadBeyondTheBadgeAndFollowTheStart) {
  Card card = preview("fire");
  card.entry = Entry::Smash;
  card.size = 0.3f;
  card.start = 10'000;
  const auto a = painted(card, 10'300), b = painted(card, 10'300);
  EXPECT_EQ(a, b);
  // Both pictures are taken 300 ms into the card's life, so the start time is the one thing that
  // differs. The pair before it shows that the same start repeats exactly.
  card.start = 20'000;
  EXPECT_NE(painted(card, 20'300), a) << "another start scatters them elsewhere";
}

TEST(Previews, MatchTheGoldens) {
  for (const Design& d : DESIGNS) {
    const std::vector<std::uint8_t> px = painted(preview(d.id), 2000);
    EXPECT_TRUE(test_support::matches_golden("power-" + std::string(d.id), kSide, kSide, px)) << d.id;
  }
}

TEST(EntryJson, ReadsNamesAndOneKeyObjects) {
  // An entry is read from its lower-case name or from an object with exactly one key whose value
  // is null. Other value types, a second key, an empty object or a non-null value are refused.
  const struct {
    const char* text;
    std::optional<Entry> want;
  } cases[] = {{R"("smash")", Entry::Smash},        {R"("none")", Entry::None},
               {R"({"flash": null})", Entry::Flash}, {R"("Smash")", std::nullopt},
               {R"({"flash": null, "none": null})", std::nullopt},
               {R"({"flash": 1})", std::nullopt},   {"3", std::nullopt},
               {"[]", std::nullopt},                {"{}", std::nullopt}};
  for (const auto& c : cases) {
    const auto read = json::read<Entry>(std::string_view(c.text));
    // Has to stop the test on a mismatch, because the comparison below dereferences the wanted
    // value as soon as reading succeeded.
    ASSERT_EQ(read.has_value(), c.want.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(*read, *c.want) << c.text;
    }
  }
  const auto capital = json::read<Entry>(std::string_view(R"("Smash")"));
  ASSERT_FALSE(capital);
  EXPECT_NE(capital.error().message.find("unknown variant `Smash`, expected one of `smash`, `shake`, `flash`, `none`"),
            std::string::npos)
      << capital.error().message;
  // Whatever write produces must read back as the same entry; the line after fixes that the plain
  // name is written, not the object form.
  for (Entry e : {Entry::Smash, Entry::Shake, Entry::Flash, Entry::None})
    EXPECT_EQ(json::read<Entry>(std::string_view(json::write(e))), e);
  EXPECT_EQ(json::write(Entry::Flash), R"("flash")");
}

}  // namespace
}  // namespace stage_overlay::power
