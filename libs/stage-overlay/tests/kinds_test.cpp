// Element kinds and the element frame: entrance timing, layer keys, and the
// rules of the timer, MVP card, ticker, text, now-playing card and gift-show
// options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "draw_fixture.hpp"
#include "overlay_fixture.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/gift_show.hpp"
#include "stage_overlay/motion.hpp"

namespace stage_overlay::elements {
namespace {

using draw::testing::Canvas;
using draw::testing::theme_named;
using model::Kind;
using testing::element;

// Feeds sample battles through FrameInputs into the element code and checks the values returned,
// the layers cached or the pixels drawn. The clock is passed in as a number, so entrances, rolling
// scores and countdowns are tested by moving it. For the battle kinds, entering() tells how far an
// element has come in and layer_key() identifies its cached picture; draw() has to agree with
// both. The layer cache outlives a single draw, so tests that depend on it start from cleared
// caches. The later tests call the option and text rules directly.
constexpr std::uint64_t kSince = testing::kClock;

// A battle first seen at kSince, looked at from the given time. carry_motion gets no previous
// battle, so the entrance counts from kSince, whatever now is.
FrameInputs entering_battle(std::uint64_t now) {
  FrameInputs inputs;
  inputs.battle = model::BattleState::sample(kSince);
  inputs.battle->last_gift.reset();
  motion::carry_motion(nullptr, *inputs.battle, static_cast<double>(kSince));
  inputs.now_ms = now;
  return inputs;
}

// Starts each test with empty caches, as the tests below look at what one draw leaves behind.
class Frame : public testing::FreshCaches {};

TEST_F(Frame, ScoreAndTimerEnterOnTheirOwnDelaysAndOtherKindsAtOnce) {
  // The curve is 1 - e^-x · (1 + x), with x = 2.643 at 100 ms, which gives about 0.741.
  const float expected = static_cast<float>(1 - std::exp(-2.643) * (1 + 2.643));
  EXPECT_NEAR(entering(element(Kind::Score), entering_battle(kSince + 100)), expected, 1e-4);
  // The timer waits 60 ms and the MVP card 120 ms. At 160 and 220 ms both are 100 ms into the same
  // curve as the score, so the values match exactly.
  EXPECT_EQ(entering(element(Kind::Timer), entering_battle(kSince + 160)),
            entering(element(Kind::Score), entering_battle(kSince + 100)));
  EXPECT_EQ(entering(element(Kind::Mvps), entering_battle(kSince + 220)),
            entering(element(Kind::Score), entering_battle(kSince + 100)));
  // At the very end of the delay the entrance is still 0.
  EXPECT_EQ(entering(element(Kind::Timer), entering_battle(kSince + 60)), 0);
  for (const Kind kind : {Kind::Gifts, Kind::BigGift, Kind::Ticker, Kind::Text, Kind::Image, Kind::NowPlaying}) {
    EXPECT_EQ(entering(element(kind), entering_battle(kSince)), 1) << kind.name();
    Canvas c(270, 480, theme_named("glass"));
    const FrameCtx ctx{c.surface, c.width, c.height, c.theme, c.surface.unit()};
    // These kinds get no layer key even during a battle, so there is no cached layer for them to
    // reuse.
    EXPECT_FALSE(layer_key(ctx, element(kind), {10, 10, 200, 40}, entering_battle(kSince)));
  }
  // Without an active battle there is no entrance: 10 ms in, the score is already complete.
  FrameInputs idle = entering_battle(kSince + 10);
  idle.battle->active = false;
  EXPECT_EQ(entering(element(Kind::Score), idle), 1);
}

TEST_F(Frame, AnEnteringScoreIsItsCachedLayerStampedWithTheEntranceMotion) {
  const model::Element score = element(Kind::Score, 0.05f, 0.05f, 0.9f, 0.08f);
  const FrameInputs inputs = entering_battle(kSince + 100);
  // The element's fractions on a 270 by 480 frame: 0.05 · 270 = 13.5, 0.05 · 480 = 24, 0.9 · 270 =
  // 243 and 0.08 · 480 = 38.4.
  const draw::Rect box{13.5f, 24, 243, 38.4f};
  Canvas drawn(270, 480, theme_named("glass"));
  // This draw has to come first, because it fills the cache that the lookup below reads.
  draw(FrameCtx{drawn.surface, 270, 480, drawn.theme, drawn.surface.unit()}, score, box, inputs);

  Canvas expected(270, 480, theme_named("glass"));
  const FrameCtx ctx{expected.surface, 270, 480, drawn.theme, expected.surface.unit()};  // the same theme, by identity
  const auto key = layer_key(ctx, score, box, inputs);
  ASSERT_TRUE(key);
  // The callback would paint the layer on a cache miss. Reaching it means that draw() stored the
  // layer under another key, or not at all.
  const auto layer = layer::layer_for(expected.surface, key, box, true, [](draw::Surface&, draw::Rect) {
    ADD_FAILURE() << "the layer should have been cached by the frame";
  });
  ASSERT_TRUE(layer);
  const float e = entering(score, inputs);
  // With e = 0.741 this is a scale of 0.979 and a shift of 0.12 · 38.4 · 0.259 = 1.2 pixels. At e
  // = 1 the four values come to rest at 1, 1, 0 and 0.
  layer->stamp(expected.surface, box, {e, 0.92f + 0.08f * e, 0.12f * box.h * (1 - e), 1 - e});
  EXPECT_EQ(drawn.pixels, expected.pixels);
}

TEST_F(Frame, BeforeItsEntranceAnElementIsOnlyPreparedOnePerFrame) {
  // 50 ms before the battle is first seen, so score and timer both have an entrance of 0.
  const FrameInputs inputs = entering_battle(kSince - 50);
  Canvas c(270, 480, theme_named("glass"));
  const FrameCtx ctx{c.surface, 270, 480, c.theme, c.surface.unit()};
  draw(ctx, element(Kind::Score), {10, 10, 250, 40}, inputs);
  draw(ctx, element(Kind::Timer), {10, 60, 100, 30}, inputs);
  // Two elements were waiting but one layer was built, which spreads the cost of preparing them
  // over several frames.
  EXPECT_EQ(layer::CACHE.size(), 1u);
  EXPECT_TRUE(std::ranges::all_of(c.pixels, [](std::uint8_t b) { return b == 0; }));
}

// Every input of a key, each changed alone.
TEST(LayerKey, EachListedInputAloneChangesTheKey) {
  // Inputs keeps a pointer to its theme, so both themes must outlive the cases below.
  const themes::Theme glass = theme_named("glass"), esports = theme_named("esports");
  const auto picture = draw::Image::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255));
  // The same bytes as the first picture but a separate image: the key has to tell pictures apart
  // by identity, not by content.
  const auto other_picture = draw::Image::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255));
  struct Inputs {
    const themes::Theme* theme;
    float scale = 2;
    draw::Rect box{10.25f, 20.5f, 200, 40};
    model::Element element;
    std::optional<draw::Image> avatar;
    FrameInputs frame;
  };
  // Builds new inputs on each call, with a picture to look up and a left score that began rolling
  // from 100 a tenth of a second ago. The default 60.5 s left sits mid-second, so a few
  // milliseconds do not change the timer's text.
  const auto base = [&](Kind kind, double left = 60500) {
    Inputs in{&glass, 2, {10.25f, 20.5f, 200, 40}, element(kind), picture, {}};
    in.frame.battle = model::BattleState::sample(kSince);
    in.frame.battle->teams[0].avatar = "a.png";
    in.frame.battle->ends_at_ms = static_cast<double>(kSince) + left;
    // The left score is rolling.
    in.frame.battle->teams[0].extra.set("scoreFrom", json::Value(100.0));
    in.frame.battle->teams[0].extra.set("scoreAtMs", json::Value(static_cast<double>(kSince) - 100));
    in.frame.now_ms = kSince;
    return in;
  };
  // Takes a copy, so installing the picture lookup leaves the caller's inputs alone. The lookup
  // returns the case's avatar for any name. The scale comes from the inputs rather than from the
  // small canvas, so it can be changed alone.
  const auto key = [&](Inputs in) {
    Canvas c(16, 16, *in.theme);
    in.frame.pictures = [avatar = in.avatar](std::string_view) { return avatar; };
    return layer_key(FrameCtx{c.surface, 16, 16, *in.theme, in.scale}, in.element, in.box, in.frame);
  };
  struct Change {
    const char* what;
    Kind kind;
    std::function<void(Inputs&)> change;
    double left = 60500;  // ms until the battle ends
  };
  // Each case names the kind whose key must react. The box moves from x = 10.25 to 10.5, for
  // example, to change the fraction while the whole pixel stays 10.
  const std::vector<Change> changes = {
      {"theme", Kind::Score, [&](Inputs& in) { in.theme = &esports; }},
      {"scale", Kind::Score, [](Inputs& in) { in.scale = 2.5f; }},
      {"box width", Kind::Score, [](Inputs& in) { in.box.w += 1; }},
      {"box height", Kind::Mvps, [](Inputs& in) { in.box.h += 1; }},
      {"fractional x", Kind::Score, [](Inputs& in) { in.box.x = 10.5f; }},
      {"fractional y", Kind::Timer, [](Inputs& in) { in.box.y = 20.75f; }},
      {"element", Kind::Mvps, [](Inputs& in) { in.element.color = "#ff0000"; }},
      {"a picture's identity", Kind::Score, [&](Inputs& in) { in.avatar = other_picture; }},
      {"a picture found or not", Kind::Mvps, [](Inputs& in) { in.avatar.reset(); }},
      {"battle", Kind::Mvps, [](Inputs& in) { in.frame.battle->teams[1].top[0].name = "Theodor"; }},
      {"no battle", Kind::Score, [](Inputs& in) { in.frame.battle.reset(); }},
      {"timer text", Kind::Timer, [](Inputs& in) { in.frame.now_ms += 1000; }},
      {"a warning timer's clock", Kind::Timer,
       [](Inputs& in) {
         // 9.5 s left is inside the ten-second warning, where the clock itself joins the key; a
         // single millisecond must then give a new one.
         in.frame.now_ms += 1;  // 00:09 either way
       },
       9500},
      {"a team's shown score", Kind::Score, [](Inputs& in) { in.frame.now_ms += 50; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const Inputs before = base(c.kind, c.left);
    Inputs after = before;
    c.change(after);
    ASSERT_TRUE(key(before));
    // Equal inputs built separately must give equal keys. Without this check, a key that differed
    // on each call would pass the comparison below.
    EXPECT_EQ(key(before), key(base(c.kind, c.left)));
    EXPECT_NE(key(before), key(after));
  }
  // A timer far from its end keeps its key within the same second.
  Inputs same = base(Kind::Timer);
  Inputs later = same;
  later.frame.now_ms += 10;
  EXPECT_EQ(key(same), key(later));
}

// The limit is inclusive: 10000 ms left warns and 10001 does not.
TEST(Timer, WarnsFromTenSecondsLeft) {
  const auto draw_at = [](const char* theme, double left) {
    // This test has no cache-clearing fixture, and its draws differ in little but the time left,
    // so each one starts from empty caches.
    testing::clear_caches();
    Canvas c(200, 60, theme_named(theme));
    FrameInputs inputs;
    inputs.battle = model::BattleState::sample(kSince);
    inputs.battle->ends_at_ms = static_cast<double>(kSince) + left;
    inputs.now_ms = kSince;
    draw_now(FrameCtx{c.surface, 200, 60, c.theme, c.surface.unit()}, element(Kind::Timer), {0, 0, 200, 60}, inputs);
    return c.pixels;
  };
  const auto count = [](const std::vector<std::uint8_t>& px, auto&& match) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) n += match(&px[i]) ? 1 : 0;
    return n;
  };
  // Matches one exact opaque colour, which works on the plain theme because no panel is blended
  // with it.
  const auto warning_red = [](const std::uint8_t* p) { return p[3] == 255 && p[0] == 255 && p[1] == 72 && p[2] == 100; };
  EXPECT_GT(count(draw_at("plain", 10000), warning_red), 20u);
  EXPECT_EQ(count(draw_at("plain", 10001), warning_red), 0u);
  // On glass the colours are blended, so this asks for a clear lead of red over green and blue.
  // The canvas has 12000 pixels; more than 2000 of them must turn reddish.
  const auto reddish = [](const std::uint8_t* p) { return p[3] > 128 && p[0] > p[1] + 60 && p[0] > p[2] + 60; };
  EXPECT_GT(count(draw_at("glass", 10000), reddish), 2000u);
  EXPECT_LT(count(draw_at("glass", 10001), reddish), 100u);
}

TEST(Mvps, SideAndSupportersShown) {
  model::BattleState battle = model::BattleState::sample(kSince);
  struct Case {
    const char* side;
    model::Side team;
  };
  // The side is matched in its exact spelling, so RIGHT in capitals falls back to the left team.
  for (const Case c : {Case{"right", model::Side::Right}, Case{"RIGHT", model::Side::Left},
                       Case{"left", model::Side::Left}}) {
    model::Element e = element(Kind::Mvps);
    e.opts.set("side", json::Value(c.side));
    ASSERT_TRUE(mvp_team(e, battle));
    EXPECT_EQ(mvp_team(e, battle)->side, c.team) << c.side;
  }
  model::Team& team = battle.teams[0];
  // Rows without a name or handle must be dropped before the cut to three. Cutting first would
  // keep this blank among the three and leave two names.
  team.top.insert(team.top.begin() + 1, model::Supporter{});  // no name, no handle
  model::Supporter fourth;
  fourth.name = "Fourth";
  team.top.push_back(fourth);
  const auto rows = mvp_rows(element(Kind::Mvps), team);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->name, "Nova");
  EXPECT_EQ(rows[1]->name, "Rosalie K");
  EXPECT_EQ(rows[2]->name, "longnamedsupporter2026");
  battle.active = false;
  EXPECT_FALSE(mvp_team(element(Kind::Mvps), battle));

  model::Team hosts;
  hosts.hosts.resize(3);
  hosts.hosts[0].name = "Ana";
  hosts.hosts[2].handle = "@@bo";
  // The host with neither name nor handle is skipped, and a handle is shown with a single @
  // however many it came with.
  EXPECT_EQ(host_names(element(Kind::Mvps), hosts), (std::vector<std::string>{"Ana", "@bo"}));
}

TEST(Ticker, TextAndCopies) {
  model::BattleState battle = model::BattleState::sample(kSince);
  model::Element ticker = element(Kind::Ticker);
  EXPECT_EQ(ticker_text(ticker, battle), "Nova sent Lion x 29,999");
  // An empty text counts as unset, so the line about the last gift is still used.
  ticker.opts.set("text", json::Value(""));
  EXPECT_EQ(ticker_text(ticker, battle), "Nova sent Lion x 29,999");
  // Without a user the sentence shrinks to the gift alone, with no dangling "sent".
  battle.last_gift->user = "";
  EXPECT_EQ(ticker_text(ticker, battle), "Lion x 29,999");
  ticker.opts.set("text", json::Value("Welcome"));
  // A text of its own needs no battle; with neither text nor battle there is nothing to show.
  EXPECT_EQ(ticker_text(ticker, std::nullopt), "Welcome");
  EXPECT_FALSE(ticker_text(element(Kind::Ticker), std::nullopt));

  // h 20: gap 8, period 100 + 30, 32 px a second.
  const draw::Rect box{10, 0, 300, 20};
  // The first copy starts at 10 + 8 = 18 and the next ones 130 apart. A fourth at 408 would lie
  // past the right edge at 310.
  EXPECT_EQ(ticker_copies(box, 100, 0), (std::vector<float>{18, 148, 278}));
  // 5 s · 32 = 160 pixels, which is one whole period of 130 plus 30, so the copies sit 30 further
  // left.
  EXPECT_EQ(ticker_copies(box, 100, 5000), (std::vector<float>{18 - 30, 148 - 30, 278 - 30}));
  // A width that is not a number must give an empty list, as no period can be made from it.
  EXPECT_TRUE(ticker_copies(box, NAN, 0).empty());
}

TEST(Text, GlitchStepUsesTheLowBitsOfTheClock) {
  EXPECT_EQ(glitch_step(0), 0u);
  // q = 1000: 433000 >> 7 = 3382, & 3 = 2.
  EXPECT_EQ(glitch_step(80000), 2u);
  // A step lasts 80 ms, so 80000 to 80079 share q = 1000.
  EXPECT_EQ(glitch_step(80079), 2u);
  // A present-day clock wraps instead of freezing at the largest value.
  std::set<std::uint32_t> seen;
  // 64 steps in a row, enough to meet all four values from 0 to 3.
  for (std::uint64_t t = kSince; t < kSince + 80 * 64; t += 80) seen.insert(glitch_step(t));
  EXPECT_EQ(seen.size(), 4u);
  const std::uint64_t q = kSince / 80;
  // The product wraps at 32 bits, but the result uses just bits 7 and 8, which the wrap leaves
  // unchanged.
  EXPECT_EQ(glitch_step(kSince), ((static_cast<std::uint32_t>(q) * 433u) >> 7) & 3u);
}

TEST(NowPlaying, LinesAndJoining) {
  const model::Element card = element(Kind::NowPlaying);
  // A blank title leaves no empty line; the artist moves up to be the single line.
  EXPECT_EQ(now_playing_lines(card, {"", "Artist"}), std::vector<std::string>{"Artist"});
  // Runs of spaces collapse and the ends are trimmed. A line made of nothing but an emoji ends up
  // empty and is dropped.
  EXPECT_EQ(now_playing_lines(card, {"  Song   one ", "\xF0\x9F\x8E\xB5"}), std::vector<std::string>{"Song one"});
  EXPECT_EQ(now_playing_lines(card, {std::string(300, 'a'), "B"})[0].size(), 200u);
  model::Element lines = card;
  EXPECT_FALSE(one_line(lines));
  // The option must be stored as an integer: 1.0 is refused although it equals 1.
  lines.opts.set("lines", json::Value(1.0));
  EXPECT_FALSE(one_line(lines));
  lines.opts.set("lines", json::Value(std::uint64_t{1}));
  EXPECT_TRUE(one_line(lines));
  lines.opts.set("lines", json::Value(std::int64_t{2}));
  EXPECT_FALSE(one_line(lines));
  const auto faces = with_faces(card, {"Song", "Artist"});
  ASSERT_EQ(faces.size(), 2u);
  // Compares addresses, so the face must be the table's own entry and not a copy.
  EXPECT_EQ(&faces[0].face, &draw::faces::FACES[0]);

  // One line (the artist) at weight 1.0 fills 1.3 sizes of the box; two take 1.75 · 1.3.
  const auto ink_rows = [](const model::NowPlaying& track) {
    // The plain theme draws no panel, so the rows with any alpha are those of the letters.
    Canvas c(200, 100, theme_named("plain"));
    FrameInputs inputs;
    inputs.now_playing = track;
    draw_now(FrameCtx{c.surface, 200, 100, c.theme, c.surface.unit()}, element(Kind::NowPlaying),
             {0, 0, 200, 100}, inputs);
    int first = -1, last = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (c.at(x, y)[3] > 0) {
          if (first < 0) first = y;
          last = y;
        }
    return last - first;
  };
  // One line gets a size of 100 / 1.3 = 77 pixels, two would get 100 / 2.275 = 44. The capitals
  // fill part of that size, so the bounds tell one line from two.
  EXPECT_GT(ink_rows({"", "ARTIST"}), 40);
  EXPECT_LT(ink_rows({"", "ARTIST"}), 70);
}

TEST(GiftShowOptions, ReadLeniently) {
  const auto read = [](Kind kind, std::initializer_list<std::pair<const char*, json::Value>> opts) {
    model::Element e = element(kind);
    for (const auto& [key, value] : opts) e.opts.set(key, value);
    return gift_show::Opts::read(e);
  };
  // With no options set, the kind alone decides the defaults: three gifts on screen for Gifts, one
  // for BigGift.
  const auto plain = read(Kind::Gifts, {});
  EXPECT_EQ(plain.show, gift_show::Show::None);
  EXPECT_EQ(plain.max_on_screen, 3u);
  EXPECT_EQ(plain.min_diamonds, 0);
  EXPECT_EQ(plain.gifter_place, gift_show::Place::Below);
  EXPECT_TRUE(plain.gifter_photo && plain.gifter_name);
  EXPECT_FALSE(plain.big || plain.depth);
  EXPECT_EQ(read(Kind::BigGift, {}).max_on_screen, 1u);
  EXPECT_TRUE(read(Kind::BigGift, {}).big);

  // Numbers may come as text: " 99.9 " is trimmed and cut to 99. Values out of range are clamped,
  // 40 down to 12 and 0.1 up to 0.5.
  const auto set = read(Kind::Gifts, {{"show", json::Value("fireworks")}, {"minDiamonds", json::Value(" 99.9 ")},
                                      {"maxOnScreen", json::Value(40.0)}, {"gifterScale", json::Value("0.1")},
                                      {"gifterPhoto", json::Value("off")}, {"gifterName", json::Value(false)},
                                      {"gifterPlace", json::Value("left")}, {"depth", json::Value("3d")}});
  EXPECT_EQ(set.show, gift_show::Show::Fireworks);
  EXPECT_EQ(set.min_diamonds, 99);
  EXPECT_EQ(set.max_on_screen, 12u);
  EXPECT_EQ(set.gifter_scale, 0.5f);
  EXPECT_FALSE(set.gifter_photo || set.gifter_name);
  EXPECT_EQ(set.gifter_place, gift_show::Place::Left);
  EXPECT_TRUE(set.depth);

  // Unusable values fall back to the defaults instead of being half read: "12abc" gives 0, not 12,
  // and "Center" with a capital is no known show. The photo and name stay on, since neither 0.0
  // nor "no" counts as off.
  const auto odd = read(Kind::Gifts, {{"show", json::Value("Center")}, {"minDiamonds", json::Value("12abc")},
                                      {"maxOnScreen", json::Value("2.9")}, {"gifterPhoto", json::Value(0.0)},
                                      {"gifterName", json::Value("no")}});
  EXPECT_EQ(odd.show, gift_show::Show::None);
  EXPECT_EQ(odd.min_diamonds, 0);
  EXPECT_EQ(odd.max_on_screen, 2u);
  EXPECT_TRUE(odd.gifter_photo && odd.gifter_name);
  EXPECT_EQ(read(Kind::Gifts, {{"minDiamonds", json::Value(-5.0)}}).min_diamonds, 0);
}

}  // namespace
}  // namespace stage_overlay::elements
