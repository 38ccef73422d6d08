// The render entry points: their errors, the order elements are painted in,
// the per-call picture memo, the timer text and the animation test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "overlay_fixture.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay {
namespace {

using model::Kind;
using testing::element;
using testing::layout;

// Runs the render entry points against a fixed clock and checks errors, pixels, loader calls and
// the answer of is_animating. Layouts are built from single elements, painted into a buffer sized
// canvas width times height times 4, and judged by their bytes. Buffers are often filled with a
// marker value first, which tells an untouched buffer from a cleared one. Battle times are written
// relative to this clock, so a row such as "300 ms ago" stays exact. The animation table at the
// end paints nothing: each row asks whether one layout and battle would be moving at this instant.
constexpr std::uint64_t kNow = testing::kClock;

TEST(TimerText, WholeSecondsCountedDownAndKeptWithin99Minutes) {
  struct Case {
    double remaining;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Milliseconds are cut off, not rounded: 999 shows 00:00 and 61500 shows 01:01. Past ends and
  // values that are not finite give 00:00, and two hours are held at 99:59.
  for (const Case c : {Case{0, "00:00"}, Case{-5000, "00:00"}, Case{999, "00:00"}, Case{NAN, "00:00"},
                       Case{inf, "00:00"}, Case{-inf, "00:00"}, Case{1000, "00:01"}, Case{59999, "00:59"},
                       Case{60000, "01:00"}, Case{61500, "01:01"}, Case{5999999, "99:59"}, Case{7200000, "99:59"}}) {
    SCOPED_TRACE(c.remaining);
    EXPECT_EQ(timer_text(kNow, static_cast<double>(kNow) + c.remaining), c.text);
  }
  EXPECT_EQ(timer_text(kNow, 0), "00:00");  // a battle without an end
}

class Render : public testing::FreshCaches {};

// The element covers the whole canvas. Each one made here has the id "text", so a layout holding
// two of them needs one renamed or it is rejected as a repeated id.
model::Element text_element(const char* text, const char* colour, std::int32_t z) {
  model::Element e = element(Kind::Text, 0, 0, 1, 1);
  e.opts.set("text", json::Value(text));
  e.color = colour;
  e.z = z;
  return e;
}

TEST_F(Render, AShortBufferFailsUntouched) {
  const auto l = layout(16, 8, {text_element("HI", "#ffffff", 0)});
  // The canvas needs 16 * 8 * 4 = 512 bytes and gets 511. The sevens must survive, which shows
  // that the size is checked before anything is cleared.
  std::vector<std::uint8_t> pixels(16 * 8 * 4 - 1, 7);
  const auto result = render(l, std::nullopt, kNow, pixels);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "buffer is not canvas w * h * 4 bytes");
  EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 7; }));
}

TEST_F(Render, AnInvalidLayoutFailsWithItsOwnTextAndIsNotCleared) {
  auto l = layout(16, 8, {text_element("HI", "#ffffff", 0)});
  // With a width of 0 the canvas needs 0 bytes, so the empty buffer below has the right length and
  // the layout itself is what fails.
  l.canvas.w = 0;
  std::vector<std::uint8_t> pixels(0);
  // The expected error is taken from the validator, so the test holds render to passing it on
  // unchanged, whatever its wording.
  const auto expected = validate::validate_layout(l);
  ASSERT_FALSE(expected);
  const auto result = render(l, std::nullopt, kNow, pixels);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), expected.error());

  l = layout(16, 8, {text_element("HI", "#ffffff", 0), text_element("HI", "#ffffff", 0)});  // repeated id
  // This buffer has the right size, so the nines surviving shows that a rejected layout is found
  // before the canvas is cleared.
  std::vector<std::uint8_t> kept(16 * 8 * 4, 9);
  const auto twice = render(l, std::nullopt, kNow, kept);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "element id text is used twice");
  EXPECT_TRUE(std::ranges::all_of(kept, [](std::uint8_t b) { return b == 9; }));
}

// The colour in the middle of the canvas after painting `elements`.
std::vector<std::uint8_t> middle(std::vector<model::Element> elements) {
  // A test calls this several times, so the caches are emptied here and one painting cannot lend
  // anything to the next.
  testing::clear_caches();
  const auto l = layout(120, 40, std::move(elements));
  std::vector<std::uint8_t> pixels(120 * 40 * 4);
  EXPECT_TRUE(render(l, std::nullopt, kNow, pixels));
  // The first fully covered pixel of the middle row: inside a glyph.
  for (std::size_t x = 0; x < 120; ++x) {
    const std::uint8_t* p = &pixels[(20 * 120 + x) * 4];
    // Asks for full alpha, no green and a full red or blue channel, which skips the background and
    // the blended edges of the letters.
    if (p[3] == 255 && (p[0] == 255 || p[2] == 255) && p[1] == 0) return {p, p + 4};
  }
  // No such pixel gives an empty vector, which matches none of the four-byte colours the callers
  // expect.
  return {};
}

TEST_F(Render, EqualZKeepsLayoutOrderAndLowerZLiesUnderneath) {
  auto red = text_element("MMMM", "#ff0000", 1), blue = text_element("MMMM", "#0000ff", 1);
  // Gives the second element its own id, as a layout with a repeated id would not be painted at
  // all.
  blue.id = "blue";
  // The elements overlap completely, so the colour found is that of the one painted last. With
  // equal z the later in the list wins, and swapping them swaps the colour.
  EXPECT_EQ(middle({red, blue}), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(middle({blue, red}), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  // Blue still comes last in the list but now has the lower z, so red covers it: z is compared
  // first and list order just breaks ties.
  blue.z = 0;
  EXPECT_EQ(middle({red, blue}), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(Render, AnInvisibleElementIsNeitherPaintedNorAnimated) {
  auto glitch = text_element("MMMM", "#ff0000", 0);
  // Glitching text moves even without a battle, so the visible flag is the one thing that changes
  // between the two answers below.
  glitch.opts.set("glitch", json::Value(true));
  auto l = layout(120, 40, {glitch});
  EXPECT_TRUE(is_animating(l, std::nullopt, kNow));
  l.elements[0].visible = false;
  EXPECT_FALSE(is_animating(l, std::nullopt, kNow));
  // The marker 3 must turn to 0 everywhere: a valid layout clears the buffer even when it has
  // nothing to paint.
  std::vector<std::uint8_t> pixels(120 * 40 * 4, 3);
  ASSERT_TRUE(render(l, std::nullopt, kNow, pixels));
  EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Render, EachPictureLinkReachesTheLoaderOncePerCall) {
  model::BattleState battle = model::BattleState::sample(kNow);
  // The links come to five different ones: left, right, fan, nova and lion. The fan picture is
  // shared by the supporters of both teams and by the image element added below, so repeated use
  // is covered across element kinds.
  battle.teams[0].avatar = "left.png";
  battle.teams[1].avatar = "right.png";
  for (auto& team : battle.teams)
    for (auto& fan : team.top) fan.avatar = "fan.png";
  battle.last_gift->avatar = "nova.png";
  battle.last_gift->icon = "lion.png";
  auto l = testing::camera_layout(270, 480);
  model::Element image = element(Kind::Image, 0, 0, 0.2f, 0.1f);
  image.opts.set("src", json::Value("fan.png"));
  l.elements.push_back(image);
  std::map<std::string, int> asked;
  const PictureLookup loader = [&](std::string_view link) -> std::optional<draw::Image> {
    // Counts how often each link is asked for, over both calls together.
    ++asked[std::string(link)];
    return std::nullopt;  // failures are remembered too
  };
  std::vector<std::uint8_t> pixels(270 * 480 * 4);
  for (int call = 1; call <= 2; ++call) {
    ASSERT_TRUE(render_with(l, battle, kNow, loader, pixels));
    EXPECT_EQ(asked.size(), 5u);
    // The count must equal the number of calls so far: 1 after the first and 2 after the second.
    // The memo thus covers repeats within a call, failed lookups included, and is not carried over
    // to the next.
    for (const auto& [link, count] : asked) EXPECT_EQ(count, call) << link;
  }
}

TEST_F(Render, AnUnsafeImageSourceDrawsNothingAndIsNeverLookedUp) {
  // The sources include a step up to the parent folder, an absolute path, a climb hidden in the
  // middle and a drive letter with a backslash.
  for (const char* src : {"../secret.png", "/etc/passwd", "a/../../b.png", "c:\\x.png", ""}) {
    SCOPED_TRACE(src);
    model::Element image = element(Kind::Image, 0, 0, 1, 1);
    image.opts.set("src", json::Value(src));
    int asked = 0;
    const PictureLookup loader = [&](std::string_view) {
      ++asked;
      // The loader would hand out an opaque white picture, so an accepted source would show both
      // in the counter and in the pixels.
      std::vector<std::uint8_t> bytes(4 * 4 * 4, 255);
      return draw::Image::from_rgba(4, 4, std::move(bytes));
    };
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    ASSERT_TRUE(render_with(layout(32, 32, {image}), std::nullopt, kNow, loader, pixels));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 0; }));
  }
  // The counterpart: a relative path into a subfolder is looked up and drawn, so the blank results
  // above come from the source text and not from the set-up.
  model::Element safe = element(Kind::Image, 0, 0, 1, 1);
  safe.opts.set("src", json::Value("pics/ok.png"));
  const PictureLookup white = [](std::string_view) {
    return draw::Image::from_rgba(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
  };
  std::vector<std::uint8_t> pixels(32 * 32 * 4);
  ASSERT_TRUE(render_with(layout(32, 32, {safe}), std::nullopt, kNow, white, pixels));
  // The alpha of pixel (16, 16), in the middle of the 32 by 32 canvas.
  EXPECT_EQ(pixels[(16 * 32 + 16) * 4 + 3], 255);
}

// The battle for the animation table: active, ending `left` ms after kNow,
// with a gift of `diamonds` at `gift_at` (relative to kNow).
model::BattleState battle_with(double left, double diamonds, std::optional<double> gift_at) {
  model::BattleState b = model::BattleState::sample(kNow);
  b.ends_at_ms = static_cast<double>(kNow) + left;
  // Without gift_at the battle still has a gift, but one with no time. A negative value puts the
  // gift in the past, so -299 means it arrived 299 ms ago.
  b.last_gift = testing::gift(diamonds, gift_at ? std::optional(static_cast<double>(kNow) + *gift_at) : std::nullopt);
  return b;
}

TEST(IsAnimating, OneRowPerReason) {
  model::Element ticker = element(Kind::Ticker);
  model::Element fixed_ticker = element(Kind::Ticker);
  fixed_ticker.opts.set("text", json::Value("News"));
  model::Element glitch = element(Kind::Text);
  glitch.opts.set("text", json::Value("Hi"));
  glitch.opts.set("glitch", json::Value(true));
  const auto gifts = element(Kind::Gifts), big = element(Kind::BigGift), timer = element(Kind::Timer),
             score = element(Kind::Score), mvps = element(Kind::Mvps);
  // A minute left and a gift without a time: neither the timer nor the gift gives a reason to
  // move. Later rows vary this battle in one respect each.
  const auto quiet = battle_with(60000, 10, std::nullopt);
  struct Row {
    const char* name;
    std::vector<model::Element> elements;
    std::optional<model::BattleState> battle;
    bool moving;
  };
  std::vector<Row> rows = {
      {"no battle: score, timer, gifts, mvps", {score, timer, gifts, mvps, big}, std::nullopt, false},
      {"no battle: a ticker without text", {ticker}, std::nullopt, false},
      {"no battle: a ticker with text", {fixed_ticker}, std::nullopt, true},
      {"no battle: glitching text", {glitch}, std::nullopt, true},
      {"a quiet battle", {score, timer, gifts, mvps, big}, quiet, false},
      {"timer at 10000 ms", {timer}, battle_with(10000, 10, std::nullopt), true},
      {"timer at 10001 ms", {timer}, battle_with(10001, 10, std::nullopt), false},
      {"timer at the end", {timer}, battle_with(0, 10, std::nullopt), false},
      {"timer after the end", {timer}, battle_with(-500, 10, std::nullopt), false},
  };
  // A small gift moves from 0 up to but not including 400 ms, and again from 3000 up to but not
  // including 4700. The ages sit on both sides of each limit.
  for (const double age : {0.0, 399.0, 3000.0, 4699.0})
    rows.push_back({"small gift moving", {gifts}, battle_with(60000, 10, -age), true});
  // An age of -1 is a gift dated 1 ms after the clock, which does not move yet.
  for (const double age : {-1.0, 400.0, 2999.0, 4700.0})
    rows.push_back({"small gift still", {gifts}, battle_with(60000, 10, -age), false});
  // The gift with 500 diamonds is a big one. These two rows lie on either side of 300 ms, where
  // the popup starts to depend on whether a big-gift element is shown; without one it goes on
  // moving.
  rows.push_back({"big gift in the gifts element at 299 ms", {gifts, big}, battle_with(60000, 500, -299), true});
  rows.push_back({"big gift in the gifts element at 300 ms", {gifts}, battle_with(60000, 500, -300), true});
  auto hidden_big = big;
  hidden_big.visible = false;
  rows.push_back({"an invisible big-gift element does not count", {gifts, hidden_big},
                  battle_with(60000, 500, -3500), true});
  // In its own element a big gift moves without a pause from 0 up to but not including 5000 ms,
  // and 499 diamonds are one too few for it.
  for (const double age : {0.0, 199.0, 200.0, 4999.0})
    rows.push_back({"big gift element moving", {big}, battle_with(60000, 500, -age), true});
  for (const double age : {-1.0, 5000.0})
    rows.push_back({"big gift element still", {big}, battle_with(60000, 500, -age), false});
  rows.push_back({"a small gift in the big-gift element", {big}, battle_with(60000, 499, 0), false});
  // With a big-gift element elsewhere a big gift's popup only moves while it makes way. That element
  // runs a show here, so that it does not move itself once the show's 4 s are over.
  model::Element big_show = big;
  big_show.opts.set("show", json::Value("drop"));
  rows.push_back({"big gift popup at 4500 ms without a big-gift element", {gifts}, battle_with(60000, 500, -4500),
                  true});
  // Same gift and same age as the row before, so the added element alone turns the popup from
  // moving to still.
  rows.push_back({"big gift popup at 4500 ms with a big-gift element", {gifts, big_show},
                  battle_with(60000, 500, -4500), false});
  model::BattleState entering = quiet;
  // At 300 ms after the battle began the score has finished its entrance while the mvps have not,
  // so the two elements must keep their own durations.
  entering.extra.set("sinceMs", json::Value(static_cast<double>(kNow) - 300));
  rows.push_back({"score settled 300 ms in", {score}, entering, false});
  rows.push_back({"mvps still entering 300 ms in", {mvps}, entering, true});
  model::BattleState rolling = quiet;
  // The roll started 100 ms ago from 5, while the battle itself is otherwise the quiet one, so the
  // score's movement can come from nothing else.
  rolling.teams[0].extra.set("scoreAtMs", json::Value(static_cast<double>(kNow) - 100));
  rolling.teams[0].extra.set("scoreFrom", json::Value(5.0));
  rows.push_back({"a rolling score", {score}, rolling, true});
  model::BattleState ended = rolling;
  // Keeps the same roll data and changes just the active flag, which is enough to stop the score.
  ended.active = false;
  rows.push_back({"a rolling score of a battle that is over", {score}, ended, false});
  // With the show option a gift of 10 diamonds is over at 3000 ms, the moment at which the
  // ordinary popup begins its second movement.
  model::Element show = gifts;
  show.opts.set("show", json::Value("center"));
  rows.push_back({"a gift show with a timed gift", {show}, battle_with(60000, 10, -2999), true});
  rows.push_back({"a gift show after the gift's lifetime", {show}, battle_with(60000, 10, -3000), false});
  rows.push_back({"a gift show with a gift without a time", {show}, battle_with(60000, 10, std::nullopt), false});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<model::Element> elements = row.elements;
    // Numbering by position gives each element of a row an id of its own, whichever elements are
    // combined.
    for (std::size_t i = 0; i < elements.size(); ++i) elements[i].id = std::to_string(i);
    EXPECT_EQ(is_animating(layout(270, 480, elements), row.battle, kNow), row.moving);
  }
}

}  // namespace
}  // namespace stage_overlay
