// The gift show: which gifts are live, their per-gift random numbers, the
// timing and placing of each show, card layouts and painting, and one frame
// of each show as a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "draw_fixture.hpp"
#include "json/write_record.hpp"
#include "overlay_fixture.hpp"
#include "stage_overlay/gift_show_parts.hpp"
#include "stage_overlay/render.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

using draw::testing::Canvas;
using draw::testing::theme_named;
using model::Kind;

constexpr std::uint64_t kNow = testing::kClock;
// Gift times are doubles, so the clock is also kept as one for the arithmetic on them.
constexpr double kNowMs = static_cast<double>(kNow);

// A null show leaves the option unset, which is a different case from an unknown name.
model::Element show_element(Kind kind, const char* show) {
  model::Element e = testing::element(kind);
  if (show) e.opts.set("show", json::Value(show));
  return e;
}

model::Gift gift(std::string user, double diamonds, std::optional<double> at_ms) {
  model::Gift g = testing::gift(diamonds, at_ms);
  g.user = std::move(user);
  return g;
}

// Recent gifts go in as JSON records under "recentGifts", while the last gift is a typed field.
// Code under test therefore has to parse the first and reconcile it with the second.
model::BattleState battle_with(const std::vector<model::Gift>& recent, std::optional<model::Gift> last = {}) {
  model::BattleState b;
  b.active = true;
  json::Array list;
  for (const model::Gift& g : recent) list.push_back(json::to_value(g));
  b.extra.set("recentGifts", json::Value(std::move(list)));
  b.last_gift = std::move(last);
  return b;
}

// Keeps the order of the live list, so comparing names checks both the selection and the order.
std::vector<std::string> users(const std::vector<LiveGift>& shown) {
  std::vector<std::string> out;
  for (const LiveGift& g : shown) out.push_back(g.gift.user);
  return out;
}

// The show is set before the extra options, so a caller may also override "show".
Opts options_for(Kind kind, std::initializer_list<std::pair<const char*, json::Value>> opts = {}) {
  model::Element e = show_element(kind, "center");
  for (const auto& [key, value] : opts) e.opts.set(key, value);
  return Opts::read(e);
}

// Text is accepted as a number, with spaces around it ignored: "7.9" becomes 7 because the count
// is truncated, not rounded. Values outside the range go to its nearest end, so 20 gives 12 and -3
// gives 1. Text that is no number gives the default scale 1.
TEST(GiftShowOptions, NumbersAreClampedAndTruncated) {
  struct Case {
    const char* key;
    json::Value value;
    double want;
  };
  const Case cases[] = {{"maxOnScreen", json::Value(0.0), 1},    {"maxOnScreen", json::Value(20.0), 12},
                        {"maxOnScreen", json::Value("7.9"), 7},  {"maxOnScreen", json::Value(std::int64_t{-3}), 1},
                        {"gifterScale", json::Value(10.0), 3},   {"gifterScale", json::Value("abc"), 1},
                        {"gifterScale", json::Value(" 2.5 "), 2.5}};
  for (const Case& c : cases) {
    const Opts o = options_for(Kind::Gifts, {{c.key, c.value}});
    const double got = std::string_view(c.key) == "maxOnScreen" ? static_cast<double>(o.max_on_screen) : o.gifter_scale;
    EXPECT_EQ(got, c.want) << c.key << " " << json::to_text(c.value);
  }
  // The defaults depend on the element kind: three gifts at once for the gifts element, one for
  // the big-gift element.
  EXPECT_EQ(options_for(Kind::Gifts).max_on_screen, 3u);
  EXPECT_EQ(options_for(Kind::BigGift).max_on_screen, 1u);
}

// The show name is matched exactly, so "Battles" with a capital falls back just as an unknown name
// does. The caches are shared by the whole process; they are cleared at the start so that no
// earlier layers count, and at the end so that none are left for other tests.
TEST(GiftShowOptions, WithoutAKnownShowTheElementIsDrawnClassically) {
  testing::clear_caches();
  model::BattleState b = model::BattleState::sample(kNow);
  // A gift of 99 diamonds that is one second old is fully visible in the classic popup, so there
  // is something to compare.
  b.last_gift->diamonds = 99;
  b.last_gift->at_ms = kNowMs - 1000;
  const auto frame = [&](const char* show) {
    auto l = testing::layout(270, 480, {show_element(Kind::Gifts, show)});
    std::vector<std::uint8_t> pixels(270 * 480 * 4);
    EXPECT_TRUE(render(l, b, kNow, pixels));
    return pixels;
  };
  const auto classic = frame(nullptr);
  // Without this check two blank frames would also count as equal.
  EXPECT_TRUE(std::ranges::any_of(classic, [](std::uint8_t v) { return v != 0; }));
  EXPECT_EQ(frame("Battles"), classic);
  EXPECT_EQ(frame("popup"), classic);
  EXPECT_NE(frame("battles"), classic);
  testing::clear_caches();
}

// Thirteen gifts come in, one millisecond apart. Even with room for twelve the oldest, u0, is
// dropped. The list runs from oldest to newest, and u12, sent at now - 100 + 12, has an age of 88
// ms.
TEST(LiveGifts, OnlyTheLastTwelveRecentGiftsCount) {
  std::vector<model::Gift> recent;
  for (int i = 0; i < 13; ++i) recent.push_back(gift("u" + std::to_string(i), 10, kNowMs - 100 + i));
  const auto shown = live(battle_with(recent), kNow, false, options_for(Kind::Gifts, {{"maxOnScreen", json::Value(12.0)}}));
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown.front().gift.user, "u1");
  EXPECT_EQ(shown.back().gift.user, "u12");
  EXPECT_EQ(shown.back().age_ms, 88);
  // The cut keeps the newest.
  EXPECT_EQ(users(live(battle_with(recent), kNow, false, options_for(Kind::Gifts))),
            (std::vector<std::string>{"u10", "u11", "u12"}));
}

// The last gift normally also stands in the recent list, where its record may lack the clip flag.
// Records that differ in nothing else are one gift: it keeps its place in the list and takes over
// the clip flag.
TEST(LiveGifts, TheLastGiftIsShownOnceWithItsClip) {
  model::Gift last = gift("Ada", 20, kNowMs - 300);
  last.clip = true;
  model::Gift entry = last;
  entry.clip = false;
  const auto merged = live(battle_with({gift("Bo", 20, kNowMs - 500), entry}, last), kNow, false,
                           options_for(Kind::Gifts));
  ASSERT_EQ(users(merged), (std::vector<std::string>{"Bo", "Ada"}));
  EXPECT_TRUE(merged[1].gift.clip);
  // Any other difference makes it a gift of its own, appended last.
  entry.diamonds = 21;
  const auto apart = live(battle_with({entry}, last), kNow, false, options_for(Kind::Gifts));
  ASSERT_EQ(apart.size(), 2u);
  EXPECT_FALSE(apart[0].gift.clip);
  EXPECT_TRUE(apart[1].gift.clip);
  // Entries that are not gift records are skipped.
  model::BattleState odd = battle_with({gift("Cy", 20, kNowMs - 10)});
  odd.extra.find("recentGifts")->if_array()->push_back(json::Value("nope"));
  EXPECT_EQ(users(live(odd, kNow, false, options_for(Kind::Gifts))), std::vector<std::string>{"Cy"});
  // Without a battle the list is empty.
  EXPECT_TRUE(live(std::nullopt, kNow, false, options_for(Kind::Gifts)).empty());
}

// The third argument of live() tells whether the big-gift element is there to take the big gifts.
// If so, the gifts element leaves them out and the big-gift element lists just those. Being big
// depends on the gift's own threshold: both gifts here are worth 800, but the one with big_from
// 1000 is not big and stays with the gifts element.
TEST(LiveGifts, BigGiftsGoToTheBigGiftElement) {
  model::Gift big = gift("Big", 800, kNowMs - 100);
  model::Gift raised = big;
  raised.user = "Raised";
  raised.big_from = 1000;
  const model::BattleState b = battle_with({big, raised, gift("Small", 5, kNowMs - 50)});
  const Opts all = options_for(Kind::Gifts, {{"maxOnScreen", json::Value(5.0)}});
  EXPECT_EQ(users(live(b, kNow, false, all)), (std::vector<std::string>{"Big", "Raised", "Small"}));
  EXPECT_EQ(users(live(b, kNow, true, all)), (std::vector<std::string>{"Raised", "Small"}));
  EXPECT_EQ(users(live(b, kNow, true, options_for(Kind::BigGift))), std::vector<std::string>{"Big"});
  // The minimum of 10 drops the gift of 5 diamonds and keeps the order of the others.
  EXPECT_EQ(users(live(b, kNow, false, options_for(Kind::Gifts, {{"minDiamonds", json::Value(10.0)}}))),
            (std::vector<std::string>{"Big", "Raised"}));
}

// A gift without a time has no real age, so it is held at half its lifetime: 600 diamonds give
// 4000 ms, hence 2000 at whatever clock value. Since its picture does not change with time, it
// does not count as moving.
TEST(LiveGifts, AgesAndLifetimes) {
  const model::Element e = show_element(Kind::Gifts, "drop");
  const model::BattleState timeless = battle_with({gift("T", 600, std::nullopt)});
  for (const std::uint64_t now : {kNow, kNow + 123456}) {
    const auto shown = live(timeless, now, false, Opts::read(e));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].age_ms, 2000);  // half of 4000 ms
  }
  EXPECT_FALSE(moving(e, timeless, kNow, false));

  const model::BattleState timed = battle_with({gift("A", 600, kNowMs)});
  // The lifetime excludes its end: at 3999 ms the gift is still live, at 4000 it is gone. moving()
  // and live() have to agree on this bound, or a frame would be kept running for a gift that is no
  // longer shown.
  EXPECT_TRUE(moving(e, timed, kNow + 3999, false));
  EXPECT_FALSE(moving(e, timed, kNow + 4000, false));  // its lifetime is over
  EXPECT_TRUE(live(timed, kNow + 4000, false, Opts::read(e)).empty());
  EXPECT_TRUE(live(battle_with({gift("F", 600, kNowMs + 5)}), kNow, false, Opts::read(e)).empty());  // not yet
}

// Each pair of cases stands on both sides of a bound, and the bound itself belongs to the higher
// row: 9.9 still has scale 0.5, 10 has 0.6. The last two cases share lifetime and scale and differ
// in the icon size alone.
TEST(DiamondTiers, BoundsPickTheirRow) {
  struct Case {
    double diamonds, lifetime;
    float scale, icon;
  };
  for (const Case c : {Case{0, 3000, 0.5f, 15}, Case{9.9, 3000, 0.5f, 15}, Case{10, 3000, 0.6f, 20},
                       Case{499, 3000, 1.0f, 30}, Case{500, 4000, 1.2f, 40}, Case{9999, 8000, 1.6f, 65},
                       Case{10000, 10000, 1.8f, 80}, Case{50000, 10000, 1.8f, 100}}) {
    const Tier t = tier_of(c.diamonds);
    EXPECT_EQ(t.lifetime_ms, c.lifetime) << c.diamonds;
    EXPECT_EQ(t.scale, c.scale) << c.diamonds;
    EXPECT_EQ(t.battles_icon, c.icon) << c.diamonds;
  }
}

TEST(GiftRandoms, StableForAGiftAndDifferentBetweenGifts) {
  const model::Gift a = gift("A", 100, kNowMs), b = gift("A", 100, kNowMs + 1);
  // A copy gives the same number, so the result comes from the gift's contents and not from where
  // the object lives.
  EXPECT_EQ(randoms(a).r1, randoms(model::Gift(a)).r1);
  // One millisecond in the time is enough to move both numbers.
  EXPECT_NE(randoms(a).r1, randoms(b).r1);
  EXPECT_NE(randoms(a).r2, randoms(b).r2);
  // The same card lands in the same place in every frame.
  const Grid g = grid(1, 1080, 1920);
  // The fields after the show are the cell, the age, the tier scale, the look's scale, and the
  // card's width and height. Age, scale and size all differ in the next call, yet the place stays,
  // because for fireworks it follows from the gift's randoms. Otherwise the card would jump about
  // while it grows.
  const draw::Point early = centre({Show::Fireworks, 0, 800, 1, 1, 100, 80}, a, g, 1080, 1920);
  EXPECT_EQ(early, centre({Show::Fireworks, 0, 2400, 1, 1.2f, 120, 90}, a, g, 1080, 1920));
  EXPECT_NE(early, centre({Show::Fireworks, 0, 800, 1, 1, 100, 80}, b, g, 1080, 1920));
}

TEST(GiftRandoms, ParticlesHashWithTheSplitMixFinaliser) {
  // Diamonds 0 without a time: particle i hashes (i + 1) · the golden gamma,
  // the published SplitMix64 sequence from seed 0.
  const model::Gift zero = gift("Z", 0, std::nullopt);
  const ParticleRandoms p0 = particle(zero, 0, false);
  // The first output of the sequence from seed 0 is 0xe220a8397b1dcdaf. h0 is its lowest 16 bits,
  // h1 the next 16 and h2 the 16 above those, each divided by 65535 to lie between 0 and 1.
  EXPECT_EQ(p0.h0, static_cast<float>(0xcdaf) / 65535);
  EXPECT_EQ(p0.h1, static_cast<float>(0x7b1d) / 65535);
  EXPECT_EQ(p0.h2, static_cast<float>(0xa839) / 65535);
  EXPECT_EQ(particle(zero, 1, false).h0, static_cast<float>(0x65f4) / 65535);
  // The second burst scatters differently; both stay the same across frames.
  const model::Gift g = gift("G", 500, kNowMs);
  EXPECT_NE(particle(g, 3, true).h0, particle(g, 3, false).h0);
  // Compared with a gift built anew, so nothing remembered in the object can account for the
  // match.
  EXPECT_EQ(particle(g, 3, true).h1, particle(gift("G", 500, kNowMs), 3, true).h1);
}

// A negative age is held at the start value. The spring passes 1 on the way, so a card is for a
// moment larger than its final size and needs room for that.
TEST(ShowTiming, SpringStartsAtAThirdAndSettles) {
  EXPECT_EQ(spring(0), 0.3f);
  EXPECT_EQ(spring(-50), 0.3f);
  EXPECT_GT(spring(250), 1.0f);  // overshoots
  EXPECT_NEAR(spring(2000), 1.0f, 1e-3);
}

// q is the fraction of the lifetime that has passed. Some scales are divided by the tier scale,
// which cancels it when the card is later multiplied by it: for 500 diamonds the landscape show
// starts at 0.3 / 1.2 = 0.25.
TEST(ShowTiming, BattlesKeyFrames) {
  struct Case {
    bool landscape;
    double q;
    float scale, opacity;
  };
  const float ts = 1.2f;  // 500 diamonds: 4000 ms
  const Case cases[] = {
      {true, 0, 0.3f / ts, 0},
      {true, 0.04, 0.3f / ts + (1.3f - 0.3f / ts) * 0.75f, 0.75f},  // eased out: 1 − 0.5²
      {true, 0.08, 1.3f, 1},
      {true, 0.5, 1, 1},
      {true, 0.925, 0.925f, 0.25f},  // eased out towards (1, 0.9, 0)
      {false, 0.075, 1.15f, 1},  // smoothed: half way is half
      {false, 0.125, 1.15f, 1},
      {false, 0.9, (1 + 0.8f / ts) / 2, 0.5f},
  };
  for (const Case& c : cases) {
    const Look l = look(Show::Battles, c.q * 4000, 4000, ts, c.landscape);
    EXPECT_NEAR(l.scale, c.scale, 1e-4) << c.landscape << " " << c.q;
    EXPECT_NEAR(l.opacity, c.opacity, 1e-4) << c.landscape << " " << c.q;
  }
}

TEST(ShowTiming, OtherShows) {
  EXPECT_EQ(look(Show::Center, 0, 3000, 1, true).opacity, 0);
  EXPECT_NEAR(look(Show::Center, 75, 3000, 1, true).opacity, 0.5f, 1e-6);
  // With 250 ms left the drop is half faded, but its scale stays at 1: this show moves the card
  // and does not resize it while it fades.
  EXPECT_NEAR(look(Show::Drop, 2750, 3000, 1, true).opacity, 0.5f, 1e-6);
  EXPECT_EQ(look(Show::Drop, 2750, 3000, 1, true).scale, 1);
  // Fireworks wait for the rocket: min(0.22 · 3000, 700) = 660 ms.
  EXPECT_EQ(look(Show::Fireworks, 660, 3000, 1, true).opacity, 0);
  EXPECT_NEAR(look(Show::Fireworks, 735, 3000, 1, true).opacity, 0.5f, 1e-6);
  // The spring counts from the end of the rocket, not from the gift: 735 - 660 = 75 ms.
  EXPECT_NEAR(look(Show::Fireworks, 735, 3000, 1, true).scale, 0.95f * spring(75), 1e-6);
}

// The fall takes 650 ms and grows with the square of time, so half the time covers a quarter of
// the way. The distance leaves out the card's height, so the card's lower edge, not its centre,
// lands between 0.55 and 0.9 of the surface height. The tier scale 0.6 is that of 10 diamonds.
TEST(ShowPlaces, DropFallsLandsAndBounces) {
  const model::Gift g = gift("D", 10, kNowMs);
  const float W = 1080, H = 1920, h = 200;
  const auto [r1, r2] = randoms(g);
  const float fall = (0.55f + 0.35f * r2) * H - h;
  const auto at = [&](double age) { return centre({Show::Drop, 0, age, 0.6f, 1, 150, h}, g, grid(1, 1080, 1920), 1080, 1920); };
  EXPECT_NEAR(at(0).x, (0.15f + 0.7f * r1) * W, 1e-3);
  EXPECT_NEAR(at(0).y, h / 2, 1e-3);
  EXPECT_NEAR(at(325).y, h / 2 + fall / 4, 1e-2);
  EXPECT_NEAR(at(650).y, h / 2 + fall, 1e-2);
  // At 130 ms after landing the damped bounce has a height of exp(-130 / 220) · 0.18, about a
  // tenth of the fall.
  EXPECT_NEAR(at(650 + 130).y, h / 2 + fall - std::exp(-130.0f / 220) * fall * 0.18f, 1e-2);
  // After 780 ms the bounce is back at the landing height.
  EXPECT_NEAR(at(650 + 780).y, h / 2 + fall, 1e-2);
}

TEST(ShowPlaces, BattlesAndCenter) {
  const model::Gift g = gift("B", 100, kNowMs);
  const auto [r1, r2] = randoms(g);
  const Grid one = grid(1, 1920, 1080);
  // In landscape the randoms play no part and the card sits in the middle of the surface.
  EXPECT_EQ(centre({Show::Battles, 0, 500, 1, 1.1f, 300, 200}, g, one, 1920, 1080), (draw::Point{960, 540}));
  // Portrait, tier scale 1: k = 14, b = 7.5.
  const draw::Point p = centre({Show::Battles, 0, 500, 1, 1.25f, 300, 200}, g, grid(1, 1080, 1920), 1080, 1920);
  EXPECT_NEAR(p.x, (29 + 42 * r1) / 100 * 1080, 1e-2);
  // The height is measured from the bottom, between 12.5 and 50 percent of it. Half the card's
  // height is then taken off without the look's scale: 200 / (2 · 1.25) = 80.
  EXPECT_NEAR(p.y, (1 - (12.5f + 37.5f * r2) / 100) * 1920 - 200 / 2.5f, 1e-2);

  // Five gifts need 4 × 2 cells in landscape, and portrait uses two columns. Cells are counted
  // from 0 along the rows, so cell 5 is the second in the second row, with its centre at x = 1.5 ·
  // 1920 / 4 = 720.
  const Grid cells = grid(5, 1920, 1080);
  EXPECT_EQ(cells.columns, 4u);
  EXPECT_EQ(cells.rows, 2u);
  EXPECT_EQ(grid(5, 1080, 1920).columns, 2u);
  EXPECT_EQ(centre({Show::Center, 5, 0, 1, 1, 10, 10}, g, cells, 1920, 1080), (draw::Point{720, 783}));
}

// The corner is the centre less half the card, then held between 0 and the surface less the card.
// For {1000, 600} that is {950, 560}, held at {960 - 100, 540 - 80}.
TEST(ShowPlaces, CardsStayOnTheSurface) {
  struct Case {
    draw::Point centre;
    draw::Point corner;
  };
  for (const Case c : {Case{{-50, -50}, {0, 0}}, Case{{1000, 600}, {860, 460}}, Case{{500, 300}, {450, 260}}})
    EXPECT_EQ(clamped_corner(c.centre, 100, 80, 960, 540), c.corner);
  // A card wider than the surface has no valid range, since 960 - 2000 is negative; the left edge
  // wins and x is 0.
  EXPECT_EQ(clamped_corner({10, 10}, 2000, 80, 960, 540), (draw::Point{0, 0}));
}

// The tests alter options and sent first and then call card(), which passes on the state at that
// moment. The last two values are the pulse, 1 for none, and the colour expected back as the ring.
class CardLayout : public ::testing::Test {
 protected:
  model::Element element = show_element(Kind::Gifts, "center");
  themes::Theme theme = theme_named("glass");
  model::Gift sent = gift("Nova", 1234, kNowMs);
  Opts options = Opts::read(element);
  Card card(std::uint32_t w, std::uint32_t h) { return {element, options, sent, theme, w, h, 1, {1, 2, 3}}; }
};

TEST_F(CardLayout, PlainCardsInEachPlace) {
  // The measures follow the surface's short side: U = 1.4 · 540 · 0.2 = 151.2, and the text size
  // t, 0.11 of it, is about 16.6.
  const float sc = 1.4f, U = sc * 540 * 0.2f, t = 0.11f * U, g1 = 0.06f * U, g2 = 0.03f * U;
  // The expected pills come from the same function as the real ones, so this test is about where
  // they stand and does not depend on font metrics.
  const Pill name = pill(element, "Nova", kWhite, {1, 2, 3}, t, 1.6f * U, false);
  const Pill value = pill(element, "1,234", theme.count, theme.count, t, 2 * U, true);
  // The photo is 2.5 t across, which is why its centre lies 1.25 t in from its edge in the cases
  // below.
  const float photo = 2.5f * t;
  const float row_w = photo + name.w + value.w + 2 * g2, row_h = std::max({photo, name.h, value.h});
  const float col_w = std::max({photo, name.w, value.w}), col_h = photo + name.h + value.h + 2 * g2;
  struct Case {
    Place place;
    // Icon and photo are given by their centres, the name pill by its top left corner.
    float w, h, icon_x, icon_y, photo_x, photo_y, name_x, name_y;
  };
  // The icon and the block of photo and pills share the card's middle line. The wider of the two
  // sets the card's size and the other is centred on it.
  const float cw = std::max(U, row_w), row_x = (cw - row_w) / 2;
  const float ch = std::max(U, col_h), col_y = (ch - col_h) / 2;
  const Case cases[] = {
      {Place::Below, cw, U + g1 + row_h, cw / 2, U / 2, row_x + 1.25f * t, U + g1 + (row_h - photo) / 2 + 1.25f * t,
       row_x + photo + g2, U + g1 + (row_h - name.h) / 2},
      {Place::Above, cw, U + g1 + row_h, cw / 2, row_h + g1 + U / 2, row_x + 1.25f * t, (row_h - photo) / 2 + 1.25f * t,
       row_x + photo + g2, (row_h - name.h) / 2},
      {Place::Left, U + g1 + col_w, ch, col_w + g1 + U / 2, ch / 2, (col_w - photo) / 2 + 1.25f * t, col_y + 1.25f * t,
       (col_w - name.w) / 2, col_y + photo + g2},
      {Place::Right, U + g1 + col_w, ch, U / 2, ch / 2, U + g1 + (col_w - photo) / 2 + 1.25f * t, col_y + 1.25f * t,
       U + g1 + (col_w - name.w) / 2, col_y + photo + g2},
  };
  for (const Case& c : cases) {
    // Below and Above set the photo and pills in a row, Left and Right in a column.
    options.gifter_place = c.place;
    const Placed p = placed(card(960, 540), sc);
    const auto near = [&](float got, float want, const char* what) {
      EXPECT_NEAR(got, want, 1e-3) << what << " place " << static_cast<int>(c.place);
    };
    near(p.w, c.w, "w"), near(p.h, c.h, "h"), near(p.icon_x, c.icon_x, "icon x"), near(p.icon_y, c.icon_y, "icon y");
    near(p.photo_x, c.photo_x, "photo x"), near(p.photo_y, c.photo_y, "photo y");
    ASSERT_EQ(p.pills.size(), 2u);
    near(p.pills[0].x, c.name_x, "name x"), near(p.pills[0].y, c.name_y, "name y");
    EXPECT_EQ(p.icon_box, U);
    EXPECT_TRUE(p.photo && !p.battles);
    EXPECT_EQ(p.ring, (themes::Rgb{1, 2, 3}));
  }
}

// Here the unit u is one percent of the surface's width times the scale, in portrait as well, and
// the plain layout's U plays no part. The value pill also carries the gift's name.
TEST_F(CardLayout, BattlesCards) {
  options.show = Show::Battles;
  const float sc = 1.4f;
  // Landscape: the photo in a band above the icon, pulsing.
  {
    // With the numbers filled in, u = 26.88, the icon I = 1344 and its box B = 1747.2. The pulse
    // of 1.02 is already in the photo's radius rho, so the band P grows with it and the icon below
    // moves down.
    const float u = sc * 1920 / 100, I = 50 * u, B = 1.3f * I, rho = 12.5f * u * 1.02f, P = 1.08f * 2 * rho;
    Card c = card(1920, 1080);
    c.pulse = 1.02f;
    const Placed p = placed(c, sc);
    const Pill name = pill(element, "Nova", kWhite, theme.gifter, 5 * u, 80 * u, false);
    const Pill value = pill(element, "Rose 1,234", theme.count, theme.count, 4 * u, 90 * u, true);
    ASSERT_EQ(p.pills.size(), 2u);
    EXPECT_EQ(p.pills[1].text, "Rose 1,234");
    const float width = std::max({B, P, name.w, value.w});
    EXPECT_NEAR(p.w, width, 1e-3);
    EXPECT_NEAR(p.icon_y, P + 3 * u + B / 2, 1e-3);
    EXPECT_NEAR(p.pills[0].y, p.icon_y + I / 2 + 2 * u, 1e-3);
    EXPECT_NEAR(p.pills[1].y, p.pills[0].y + name.h + 2 * u, 1e-3);
    EXPECT_NEAR(p.pills[1].x, (width - value.w) / 2, 1e-3);
    // The box B reaches past the icon, so the card is as high as whichever ends lower, the last
    // pill or the box.
    EXPECT_NEAR(p.h, std::max(p.pills[1].y + value.h, B + P + 3 * u), 1e-3);
    EXPECT_NEAR(p.photo_r, rho, 1e-3);
    EXPECT_NEAR(p.photo_y, P / 2, 1e-3);
    EXPECT_EQ(p.ring, kWhite);
  }
  // Portrait: the photo over the icon's centre, a quarter of the icon.
  {
    // u = 15.12 gives an icon of 756 and a photo radius of 189. There is no band above the icon,
    // so its centre is just half the box down.
    const float u = sc * 1080 / 100, I = 50 * u, B = 1.3f * I;
    const Placed p = placed(card(1080, 1920), sc);
    EXPECT_NEAR(p.icon_y, B / 2, 1e-3);
    EXPECT_NEAR(p.photo_r, 0.25f * I, 1e-3);
    EXPECT_EQ(p.photo_x, p.icon_x);
    EXPECT_EQ(p.photo_y, p.icon_y);
  }
  // No value pill for a gift of no worth.
  sent.diamonds = 0;
  const Placed free = placed(card(1080, 1920), sc);
  ASSERT_EQ(free.pills.size(), 1u);
  EXPECT_EQ(free.pills[0].text, "Nova");
}

TEST_F(CardLayout, PillsAreCutToTheirRoom) {
  // Text sizes go in steps of a factor 1.125 and are rounded down to a step, so a wish for 20
  // gives a size above 17.78 and at most 20. The pill's height is twice the size it got, not the
  // size asked for.
  const Pill fits = pill(element, "Nova", kWhite, kWhite, 20, 1000, true);
  EXPECT_EQ(fits.text, "Nova");
  EXPECT_EQ(fits.h, 2 * fits.size);
  EXPECT_LE(fits.size, 20.0f);
  EXPECT_GT(fits.size, 20 / 1.125f);
  // Text that does not fit is shortened and ends in two dots, and the dots count towards the
  // width.
  const Pill cut = pill(element, "A very long name that will not fit at all", kWhite, kWhite, 20, 200, true);
  EXPECT_TRUE(cut.text.ends_with("..")) << cut.text;
  EXPECT_LE(cut.w, 200.0f);
}

TEST(CardPaint, ClipGiftsHaveNoIconAndNoGlow) {
  const model::Element e = show_element(Kind::Gifts, "battles");
  const themes::Theme theme = theme_named("glass");
  const Opts options = Opts::read(e);
  // Returns the number of inked pixels in the icon's area, the alpha at the photo's centre and the
  // alpha in the middle of the name pill.
  const auto icon_ink = [&](bool clip) {
    Canvas c(400, 400, theme);
    model::Gift g = gift("Nova", 100, kNowMs);
    g.clip = clip;
    const Card card{e, options, g, theme, 400, 400, 1, {255, 0, 0}};
    const Placed p = placed(card, 1);
    paint(c.surface, {}, card, p, 0, 0);
    // Ink in the icon's box above the pills, away from the photo on its centre.
    int icon = 0;
    // In portrait and on a square surface the photo lies on the icon's centre. Its ring and halo
    // would count as icon ink, so a disc somewhat larger than the photo is left out.
    const float half = p.icon_box / 2, keep_out = 1.3f * p.photo_r + 2;  // the photo's halo
    for (float y = p.icon_y - half; y < p.icon_y + half / 1.3f; ++y)
      for (float x = p.icon_x - half; x < p.icon_x + half; ++x)
        if (std::hypot(x - p.icon_x, y - p.icon_y) > keep_out)
          icon += c.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))[3] != 0;
    const int photo = c.at(static_cast<std::uint32_t>(p.photo_x), static_cast<std::uint32_t>(p.photo_y))[3];
    const Pill& name = p.pills[0];
    const int pills = c.at(static_cast<std::uint32_t>(name.x + name.w / 2), static_cast<std::uint32_t>(name.y + name.h / 2))[3];
    return std::tuple{icon, photo, pills};
  };
  const auto [icon, photo, pills] = icon_ink(false);
  // This shows that the sampled area does hold ink for a normal gift; without it the zero for the
  // clip gift would prove little.
  EXPECT_GT(icon, 0);
  const auto [clip_icon, clip_photo, clip_pills] = icon_ink(true);
  EXPECT_EQ(clip_icon, 0);
  EXPECT_EQ(clip_photo, 255);
  EXPECT_GT(pills, 200);
  EXPECT_GT(clip_pills, 200);
}

TEST(CardPaint, DepthShadingAndSilhouetteByteForByte) {
  // A 2 × 2 pixmap: row 1 is darkened by 1 − 0.38 / 2 = 0.81.
  std::vector<std::uint8_t> pixels{200, 100, 50, 255, 10, 20, 30, 40, 200, 100, 50, 255, 255, 255, 255, 255};
  // Row 0 stays as it is. In row 1 the colours are cut to whole numbers, 50 · 0.81 = 40.5 to 40
  // and 255 · 0.81 = 206.55 to 206, and alpha is not touched.
  shade_rows(pixels, 2);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{200, 100, 50, 255, 10, 20, 30, 40, 162, 81, 40, 255, 206, 206, 206, 255}));
  // The silhouette keeps each alpha and turns the colour black.
  EXPECT_EQ(silhouette_of(pixels), (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0, 0, 40, 0, 0, 0, 255, 0, 0, 0, 255}));
}

// At age 0 the card's opacity is 0, so the frame has to stay empty to the last byte. The second
// frame, 400 ms on, shows that the same setup does draw.
TEST(ShowFrame, ACenterCardAtAgeZeroIsNotDrawn) {
  const model::Element e = show_element(Kind::Gifts, "center");
  const themes::Theme theme = theme_named("glass");
  Canvas c(270, 480, theme);
  const FrameInputs inputs{{}, battle_with({gift("N", 100, kNowMs)}), kNow, std::nullopt, false};
  draw(FrameCtx{c.surface, 270, 480, theme, c.surface.unit()}, e, inputs, Opts::read(e));
  EXPECT_TRUE(std::ranges::all_of(c.pixels, [](std::uint8_t v) { return v == 0; }));
  Canvas later(270, 480, theme);
  const FrameInputs on{{}, battle_with({gift("N", 100, kNowMs)}), kNow + 400, std::nullopt, false};
  draw(FrameCtx{later.surface, 270, 480, theme, later.surface.unit()}, e, on, Opts::read(e));
  EXPECT_TRUE(std::ranges::any_of(later.pixels, [](std::uint8_t v) { return v != 0; }));
}

// One frame of each show with three gifts, as golden pictures.
struct ShowCase {
  // Used as the option's value, in the golden's name and in the test's name, so a change here also
  // needs a golden under the new name.
  const char* show;
  bool landscape;
};

class ShowGolden : public ::testing::TestWithParam<ShowCase> {};

// The gift times are fixed relative to a fixed clock and the randoms come from the gifts
// themselves, so each run gives the same pixels. The three ages, 1400, 2600 and 1000 ms, put the
// cards at different stages of the show, and the tiers and sides differ as well.
TEST_P(ShowGolden, ThreeGifts) {
  const auto [show, landscape] = GetParam();
  const std::uint32_t w = landscape ? 480 : 270, h = landscape ? 270 : 480;
  model::Element e = show_element(Kind::Gifts, show);
  // Turns on the depth effect, so the pictures cover it too.
  e.opts.set("depth", json::Value("3d"));
  model::Gift right = gift("Leo Park", 5000, kNowMs - 2600);
  right.side = model::Side::Right;
  right.gift_name = "Lion";
  const auto battle =
      battle_with({gift("Nova", 1, kNowMs - 1400), right, gift("Rosalie K", 199, kNowMs - 1000)});
  const themes::Theme theme = theme_named("glass");
  Canvas c(w, h, theme);
  const FrameInputs inputs{{}, battle, kNow, std::nullopt, false};
  draw(FrameCtx{c.surface, w, h, theme, c.surface.unit()}, e, inputs, Opts::read(e));
  EXPECT_TRUE(test_support::matches_golden(std::string("gift-show-") + show + (landscape ? "-landscape" : "-portrait"),
                                         w, h, c.pixels));
}

INSTANTIATE_TEST_SUITE_P(Shows, ShowGolden,
                         ::testing::Values(ShowCase{"battles", true}, ShowCase{"battles", false},
                                           ShowCase{"center", true}, ShowCase{"center", false},
                                           ShowCase{"fireworks", true}, ShowCase{"fireworks", false},
                                           ShowCase{"drop", true}, ShowCase{"drop", false}),
                         [](const auto& info) {
                           // GoogleTest needs names that are unique and made of letters and
                           // digits, so the orientation is joined on without a hyphen, unlike in
                           // the golden's name.
                           return std::string(info.param.show) + (info.param.landscape ? "Landscape" : "Portrait");
                         });

}  // namespace
}  // namespace stage_overlay::elements::gift_show
