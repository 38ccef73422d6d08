// One frame of the classic screen: its errors, what is drawn when, the
// timer and countdown numbers, the shared pieces, goldens of every screen
// and a whole battle played through as PNG frames.
#include "stage_overlay/classic/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <map>

#include "battles.hpp"
#include "picture_decode/png_rgba.hpp"
#include "pieces.hpp"
#include "stage_overlay/draw/image.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::classic {
namespace {

using testing::fan;
using testing::full_battle;
using testing::team;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kNow = 1'700'000'000'000;
constexpr std::uint32_t kW = 480, kH = 270;

// A picture the test makes: a diagonal colour ramp with a light disc.
draw::Image picture(std::uint32_t w, std::uint32_t h, std::uint8_t tint) {
  Bytes rgba(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x) - w / 2.0f, dy = static_cast<float>(y) - h / 2.0f;
      const bool disc = dx * dx + dy * dy < (h / 4.0f) * (h / 4.0f);
      std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
      p[0] = disc ? 250 : static_cast<std::uint8_t>(x * 255 / w);
      p[1] = disc ? 230 : tint;
      p[2] = disc ? 200 : static_cast<std::uint8_t>(y * 255 / h);
      p[3] = 255;
    }
  }
  return *draw::Image::from_rgba(w, h, std::move(rgba));
}

PictureLookup pictures() {
  static const std::map<std::string, draw::Image, std::less<>> table = {
      {"team.png", picture(64, 48, 40)}, {"ann.png", picture(40, 40, 120)}, {"rival.png", picture(48, 64, 200)},
      {"gifter.png", picture(40, 40, 90)}, {"icon.png", picture(32, 32, 160)}};
  return [](std::string_view link) -> std::optional<draw::Image> {
    const auto it = table.find(link);
    if (it == table.end()) return std::nullopt;
    return it->second;
  };
}

model::BattleState pictured_battle() {
  model::BattleState b = full_battle();
  b.ends_at_ms = static_cast<double>(kNow) + 120000;
  b.teams[0].avatar = "team.png";
  b.teams[0].top[0].avatar = "ann.png";
  b.teams[0].top[1].name = "Bo Straße";
  b.teams[1].top[0] = fan("Rival", 450, "rival.png");
  return b;
}

Bytes draw_frame(const model::BattleState& b, ClassicClock clock, std::uint32_t w = kW, std::uint32_t h = kH) {
  Bytes pixels(std::size_t{w} * h * 4);
  BlurCache blurs;
  const auto done = render(b, clock, pictures(), blurs, w, h, pixels);
  EXPECT_TRUE(done.has_value()) << (done ? "" : done.error());
  return pixels;
}

ClassicClock during(std::uint64_t since_start, std::uint64_t now = kNow) { return {false, 0, since_start, now}; }
ClassicClock after(std::uint64_t since_end, std::uint64_t now = kNow) { return {true, since_end, 100000, now}; }

bool transparent(const Bytes& pixels) {
  return std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 0; });
}

TEST(ClassicRender, Errors) {
  Bytes short_buffer(kW * kH * 4 - 1, 7);
  BlurCache blurs;
  const auto wrong = render(full_battle(), during(0), pictures(), blurs, kW, kH, short_buffer);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "buffer is not w * h * 4 bytes");
  EXPECT_TRUE(std::ranges::all_of(short_buffer, [](std::uint8_t b) { return b == 7; }));
  Bytes empty;
  const auto zero = render(full_battle(), during(0), pictures(), blurs, 0, 0, empty);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), "canvas size is out of range");
}

TEST(ClassicRender, NothingWithoutActivityOrGift) {
  model::BattleState b = pictured_battle();
  b.active = false;
  EXPECT_TRUE(transparent(draw_frame(b, during(20000))));
  EXPECT_FALSE(transparent(draw_frame(pictured_battle(), during(20000))));
}

TEST(ClassicRender, BigGiftInTheLastSecondsShowsOnlyTheCountdown) {
  model::BattleState b = pictured_battle();
  b.ends_at_ms = static_cast<double>(kNow) + 5000;
  const Bytes countdown = draw_frame(b, during(20000));
  b.last_gift = model::Gift{};
  b.last_gift->diamonds = 1000;
  b.last_gift->at_ms = static_cast<double>(kNow) - 1000;
  b.last_gift->avatar = "gifter.png";
  EXPECT_EQ(draw_frame(b, during(20000)), countdown);
  b.ends_at_ms = static_cast<double>(kNow) + 50000;
  EXPECT_NE(draw_frame(b, during(20000)), countdown);
}

TEST(ClassicRender, CountdownNumberAndSize) {
  const float u = 2.7f;
  const CountdownLook before = countdown_look(9000.5, u);
  EXPECT_EQ(before.number, 10u);
  EXPECT_NEAR(before.size, 45 * u, 1e-3);
  const CountdownLook after_tick = countdown_look(8999.5, u);
  EXPECT_EQ(after_tick.number, 9u);
  EXPECT_NEAR(after_tick.size / (45 * u), 1.5, 0.005);
  EXPECT_NEAR(after_tick.alpha, 0, 0.02);
  const CountdownLook settled = countdown_look(8699, u);
  EXPECT_NEAR(settled.size, 45 * u, 1e-3);
  EXPECT_FLOAT_EQ(settled.alpha, 1);
}

TEST(ClassicRender, TimerPlaceAt1080p) {
  const TimerPlace place = timer_place(1920, 1080);
  EXPECT_FLOAT_EQ(place.size, 129.6f);
  EXPECT_FLOAT_EQ(place.x, 960);
  EXPECT_FLOAT_EQ(place.y, 151.2f);
}

TEST(ClassicRender, NoTimerWithoutAFiniteEnd) {
  model::BattleState b = pictured_battle();
  b.ends_at_ms = std::numeric_limits<double>::infinity();
  const Bytes endless = draw_frame(b, during(5000));
  b.ends_at_ms = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(draw_frame(b, during(5000)), endless);
  b.ends_at_ms = static_cast<double>(kNow) + 60000;
  EXPECT_NE(draw_frame(b, during(5000)), endless);
}

TEST(ClassicRender, GiftOpacity) {
  EXPECT_FLOAT_EQ(gift_opacity(0, 7500), 0);
  EXPECT_FLOAT_EQ(gift_opacity(250, 7500), 0.5f);
  EXPECT_FLOAT_EQ(gift_opacity(7000, 7500), 0.5f);
  EXPECT_FLOAT_EQ(gift_opacity(8000, 7500), 0);
}

TEST(ClassicPieces, InitialsAndShownNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"#12", "1"}, {"!!", "?"}, {"", "?"}, {"ßen", "SS"}, {"ﬁsh", "FI"}, {"  émile", "É"}, {"ª", "ª"}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << name;
  EXPECT_EQ(shown_name("  \u3000", "@handle"), "@handle");
  EXPECT_EQ(shown_name(" Ann ", "@ann"), " Ann ");
}

// The pixels of column range [x0, x1) in one row, summed alpha.
int alpha_in(const Bytes& pixels, std::uint32_t w, std::uint32_t y, std::uint32_t x0, std::uint32_t x1) {
  int sum = 0;
  for (std::uint32_t x = x0; x < x1; ++x) sum += pixels[(std::size_t{y} * w + x) * 4 + 3];
  return sum;
}

TEST(ClassicScreens, TeamPointsCardsShareTheWidth) {
  model::BattleState one;
  one.active = true;
  one.ends_at_ms = std::numeric_limits<double>::infinity();
  one.teams = {team(model::Side::Right, "Solo", 10)};
  // One card, centred: the card's row is symmetric about the middle.
  const Bytes single = draw_frame(one, during(5000));
  const std::uint32_t row = static_cast<std::uint32_t>(0.58f * kH - 21 * 2.7f + 1);
  EXPECT_NEAR(alpha_in(single, kW, row, 0, kW / 2), alpha_in(single, kW, row, kW / 2, kW), 255 * 3);
  // On a narrow canvas two cards fill the width less a margin of 3u each side.
  model::BattleState two = full_battle();
  two.ends_at_ms = std::numeric_limits<double>::infinity();
  const std::uint32_t nw = 101, nh = 300;  // u = 1.01
  const Bytes narrow = draw_frame(two, during(5000), nw, nh);
  const std::uint32_t top = static_cast<std::uint32_t>(0.58f * nh - 21 * 1.01f) + 2;
  const auto alpha_at = [&](std::uint32_t x) { return narrow[(std::size_t{top} * nw + x) * 4 + 3]; };
  EXPECT_LT(alpha_at(99), 60);   // beyond the right card: the background only
  EXPECT_GT(alpha_at(96), 100);  // inside it
}

// Every screen and the gift screen at a representative moment.
struct Shot {
  const char* name;
  model::BattleState battle;
  ClassicClock clock;
};

model::BattleState with_gift(double diamonds, std::uint64_t since) {
  model::BattleState b = pictured_battle();
  b.last_gift = model::Gift{};
  b.last_gift->user = "";
  b.last_gift->handle = "@gifter";
  b.last_gift->gift_name = "Rocket";
  b.last_gift->diamonds = diamonds;
  b.last_gift->avatar = "gifter.png";
  b.last_gift->icon = "icon.png";
  b.last_gift->at_ms = static_cast<double>(kNow - since);
  return b;
}

std::vector<Shot> shots() {
  model::BattleState countdown = pictured_battle();
  countdown.ends_at_ms = static_cast<double>(kNow) + 3850;
  return {
      {"intro", pictured_battle(), during(1500)},
      {"team-points", pictured_battle(), during(5000)},
      {"team-scores", pictured_battle(), during(21000)},
      {"your-team", pictured_battle(), during(37000)},
      {"mvp-duel", pictured_battle(), during(53000)},
      {"interlude-exit", pictured_battle(), during(15250)},
      {"your-mvp", pictured_battle(), after(1000 + 1600)},
      {"mvp-board", pictured_battle(), after(1000 + 4000 + 1200)},
      {"countdown", countdown, during(5000)},
      {"gift", with_gift(5000, 3000), during(5000)},
  };
}

class ClassicGolden : public ::testing::TestWithParam<Shot> {};

TEST_P(ClassicGolden, Screen) {
  const Shot& s = GetParam();
  model::BattleState b = s.battle;
  b.battle_id = "golden";  // its timing: intro and screens after the end last 2 to 5 s
  const Bytes frame = draw_frame(b, s.clock);
  EXPECT_TRUE(test_support::matches_golden(std::string("classic-") + s.name, kW, kH, frame, {6, 0.01}));
}

INSTANTIATE_TEST_SUITE_P(Shots, ClassicGolden, ::testing::ValuesIn(shots()), [](const auto& info) {
  std::string name = info.param.name;
  std::ranges::replace(name, '-', '_');
  return name;
});

TEST(ClassicGiftScreen, EntranceAndNames) {
  // Without an icon there are no rising copies: the frame does not change
  // between two moments once the entrance is over, apart from the drifting
  // backdrop, which is left out here too.
  model::BattleState b = with_gift(5000, 1000);
  b.active = false;
  b.last_gift->icon.clear();
  b.last_gift->avatar = "missing.png";
  const Bytes at_1000 = draw_frame(b, during(0, kNow));
  const Bytes at_1500 = draw_frame(b, during(0, kNow + 500));
  EXPECT_EQ(at_1000, at_1500);
  // At e = 0 the texts are invisible: the rows of the name and the gift line
  // equal those of the background alone.
  model::BattleState start = with_gift(5000, 0);
  start.active = false;
  start.last_gift->icon.clear();
  start.last_gift->avatar.clear();
  model::BattleState nameless = start;
  nameless.last_gift->handle.clear();
  nameless.last_gift->gift_name.clear();
  nameless.last_gift->diamonds = 5000;
  // Both are drawn at opacity 0 at e = 0 (the fade-in), so compare later:
  // at 700 ms the texts are complete and differ from a nameless gift.
  EXPECT_NE(draw_frame(start, during(0, kNow + 700)), draw_frame(nameless, during(0, kNow + 700)));
}

// Plays a whole classic battle by stepping the clock with next_change_ms,
// drawing every frame and writing every fifteenth as a PNG a person can step
// through. The frames are small: the thousands of them are about the
// schedule and the redraw delay, and the goldens check the pictures.
TEST(ClassicWalk, WholeBattle) {
  constexpr std::uint32_t w = 128, h = 72;
  model::BattleState b = pictured_battle();
  b.battle_id = "walk";
  const std::uint64_t start = kNow;
  b.ends_at_ms = static_cast<double>(start) + 70000;
  b.last_gift = with_gift(1000, 0).last_gift;
  b.last_gift->at_ms = static_cast<double>(start + 20000);
  const Timing timing = Timing::of(b);
  const char* out = std::getenv("ZZ_TEST_OUTPUT");
  const std::filesystem::path folder = std::filesystem::path(out ? out : "/tmp") / "classic-walk";
  std::filesystem::create_directories(folder);
  std::map<ClassicScreen, int> seen;
  int frames = 0;
  std::uint64_t now = start;
  const std::uint64_t end = static_cast<std::uint64_t>(b.ends_at_ms);
  const std::uint64_t over = end + after_end_ms(b, timing);
  bool gift_seen = false, countdown_seen = false;
  while (now < over && frames < 5000) {
    const bool ended = now >= end;
    ClassicClock clock{ended, ended ? now - end : 0, now - start, now};
    if (ended) b.active = false;
    seen[screen_at(b, timing, clock.since_start_ms, clock.ended, clock.since_end_ms).screen]++;
    gift_seen |= gift_screen_until(b.last_gift, now).has_value();
    countdown_seen |= !ended && end - now <= 10000;
    const Bytes frame = draw_frame(b, clock, w, h);
    if (frames % 15 == 0) {
      Bytes straight = frame;
      draw::unpremultiply(straight);
      const auto file = picture_decode::png::encode(w, h, straight);
      ASSERT_TRUE(file);
      std::ofstream(folder / fmt::format("frame-{:05}-{}.png", frames, now - start), std::ios::binary)
          .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    }
    const std::uint64_t wait = next_change_ms(b, timing, clock);
    ASSERT_GE(wait, kFrameMs);
    now += std::min<std::uint64_t>(wait, ended ? over - now : std::max<std::uint64_t>(end - now, 1));
    ++frames;
  }
  EXPECT_GE(now, over);
  EXPECT_TRUE(gift_seen);
  EXPECT_TRUE(countdown_seen);
  for (const ClassicScreen s : {ClassicScreen::Intro, ClassicScreen::TeamPoints, ClassicScreen::TeamScores,
                                ClassicScreen::YourTeam, ClassicScreen::MvpDuel, ClassicScreen::Interlude,
                                ClassicScreen::Blank, ClassicScreen::YourMvp, ClassicScreen::MvpBoard}) {
    EXPECT_GT(seen[s], 0) << static_cast<int>(s);
  }
}

}  // namespace
}  // namespace stage_overlay::classic
