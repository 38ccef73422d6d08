// How items read for the scene show, where turned items are drawn, and the
// live-event tally.
#include <gtest/gtest.h>

#include <cmath>

#include "player/scene/testing/scene_fakes.hpp"
#include "player/scene/feed.hpp"
#include "player/scene/items.hpp"
#include "player/scene/place.hpp"

namespace player::scene::testing {
namespace {

// Checks the rules beneath the scene show: how an item's JSON props become host, background and
// follow settings, how a box is turned or fitted in a 1080 by 1920 frame, and how live events add
// up in a feed. In these cases a prop of the wrong type counts as if it were absent. Boxes are
// fractions of the frame whose two sides differ in length, so turning and fitting have to reckon
// in pixels. The feed test sends its events through one feed, so the versions it expects depend on
// their order.
TEST(Items, HostAndBackgroundRules) {
  // A host is a visible camera with host or cutout set to true and no non-empty source string. For
  // the background a known bg word wins, so "room" beats cutout; an unknown one such as "blue"
  // falls through to the cutout and green flags.
  struct Case {
    const char* kind;
    const char* props;
    bool hidden;
    bool host;
    BgMode bg;
  } cases[] = {
      {"camera", R"({"host":true})", false, true, BgMode::Room},
      {"camera", R"({"cutout":true})", false, true, BgMode::Cut},
      {"camera", R"({"host":true,"source":""})", false, true, BgMode::Room},
      {"camera", R"({"host":true,"source":7})", false, true, BgMode::Room},
      {"camera", R"({"host":true,"source":"cam-2"})", false, false, BgMode::Room},
      {"camera", R"({"host":true})", true, false, BgMode::Room},
      {"camera", R"({"host":"yes"})", false, false, BgMode::Room},
      {"image", R"({"host":true})", false, false, BgMode::Room},
      {"camera", R"({"bg":"cut","green":true})", false, false, BgMode::Cut},
      {"camera", R"({"bg":"blue","cutout":false,"green":true})", false, false, BgMode::Green},
      {"camera", R"({"bg":"room","cutout":true})", false, true, BgMode::Room},
      {"camera", R"({"green":false})", false, false, BgMode::Room},
      {"camera", R"({"green":"yes"})", false, false, BgMode::Room},
      {"camera", R"({})", false, false, BgMode::Room},
  };
  for (const Case& c : cases) {
    const scenes::Item i = item("a", c.kind, {0, 0, 1, 1}, c.props, 0, c.hidden);
    EXPECT_EQ(is_host(i), c.host) << c.kind << " " << c.props;
    EXPECT_EQ(bg(i), c.bg) << c.props;
  }
}

TEST(Items, FollowSettingsComeFromTheFirstFollowingCamera) {
  const auto follow_of = [](std::string_view props, bool hidden = false) {
    return item_follow(item("c", "camera", {0, 0, 1, 1}, props, 0, hidden));
  };
  // Without usable settings the zoom is 42, the speed 50 and the headroom 12.
  EXPECT_EQ(follow_of(R"({"follow":true})"), (Follow{true, 42, 50, 12}));
  // Values out of range are pulled to the nearest limit: zoom 90 becomes 60, speed 200 becomes 100
  // and headroom 40 becomes 30.
  EXPECT_EQ(follow_of(R"({"follow":true,"followSet":{"zoom":90,"speed":200,"headroom":40}})"),
            (Follow{true, 60, 100, 30}));
  // The inner "on" does not switch following off, and zoom 10 is raised to the lower limit of 25.
  EXPECT_EQ(follow_of(R"({"follow":true,"followSet":{"on":false,"zoom":10}})"), (Follow{true, 25, 50, 12}));
  EXPECT_EQ(follow_of(R"({"follow":true,"followSet":"close"})"), (Follow{true, 42, 50, 12}));
  EXPECT_EQ(follow_of(R"({"follow":true})", true), std::nullopt);
  EXPECT_EQ(follow_of(R"({"follow":1})"), std::nullopt);

  const std::vector<scenes::Item> items = {item("a", "image", {0, 0, 1, 1}, R"({"follow":true})"),
                                           item("b", "camera", {0, 0, 1, 1}, R"({"follow":true,"followSet":{"zoom":30}})"),
                                           item("c", "camera", {0, 0, 1, 1}, R"({"follow":true})")};
  // The image is passed over although it asks to follow, and b comes before c, so its zoom of 30
  // wins over c's default of 42.
  EXPECT_EQ(scene_follow(items), (Follow{true, 30, 50, 12}));
}

TEST(Items, WidgetPixelSizes) {
  // Each side is its fraction of 1080 or 1920, rounded and held between 8 pixels and the frame
  // size: 0.1005 * 1080 = 108.54 gives 109, and 0.00026 * 1920 = 0.5 gives 8.
  struct Case {
    double w, h;
    PixelSize size;
  } cases[] = {{0.001, 0.5, {8, 960}}, {2, 1, {1080, 1920}}, {-1, 0.25, {8, 480}}, {0.5, 0.00026, {540, 8}},
               {0.25, 0.5, {270, 960}}, {0.1005, 0.1, {109, 192}}};
  for (const Case& c : cases) EXPECT_EQ(widget_size(item("w", "text", {0, 0, c.w, c.h})), c.size) << c.w;
}

TEST(Items, PartKeyJoinsIdKindAndCompactProps) {
  // The props are written out afresh, so spacing in the source text does not alter the key.
  // Position and size are not part of it.
  EXPECT_EQ(part_key(item("a1", "image", {0, 0, 1, 1}, R"({ "path" : "/x.png", "b": [1, 2] })")),
            R"(a1|image|{"path":"/x.png","b":[1,2]})");
}

TEST(Place, QuarterTurnsSwapTheBoxAboutItsCentre) {
  Box box{0.25f, 0.5f, 0.5f, 0.25f};
  const auto t = turn(90, box);
  // The box is 540 x 480 pixels and becomes 480 x 540: 480 / 1080 = 0.4444 and 540 / 1920 =
  // 0.28125.
  EXPECT_NEAR(box[2], 0.4444, 1e-4);
  EXPECT_NEAR(box[3], 0.28125, 1e-4);
  EXPECT_NEAR(box[0] + box[2] / 2, 0.5, 1e-6);
  EXPECT_NEAR(box[1] + box[3] / 2, 0.625, 1e-6);
  EXPECT_EQ(t.m, (std::array<float, 4>{0, 1, -1, 0}));
  EXPECT_EQ(t.rect, box);
  EXPECT_EQ(t.crop, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(t.color, (std::array<float, 4>{1, 0, 1, 1}));

  // Angles wrap around, so -90 equals 270 and 450 equals 90, and an angle a hair off a quarter
  // turn still takes the exact matrix.
  struct Case {
    double rot;
    std::array<float, 4> m;
    bool swapped;
  } cases[] = {{0, {1, 0, 0, 1}, false},   {180, {-1, 0, 0, -1}, false}, {270, {0, -1, 1, 0}, true},
               {-90, {0, -1, 1, 0}, true}, {450, {0, 1, -1, 0}, true},    {90.0000000001, {0, 1, -1, 0}, true}};
  for (const Case& c : cases) {
    Box b{0.25f, 0.5f, 0.5f, 0.25f};
    EXPECT_EQ(turn(c.rot, b).m, c.m) << c.rot;
    // An unswapped width stays exactly 0.5, while a swapped one becomes 0.4444, so a plain
    // comparison tells them apart.
    EXPECT_EQ(b[2] != 0.5f, c.swapped) << c.rot;
  }
}

TEST(Place, OtherTurnsDrawTheBoundingBox) {
  Box box{0.25f, 0.25f, 0.5f, 0.25f};  // 540 x 480 pixels
  const auto t = turn(45, box);
  const double s = std::sqrt(0.5);
  // Both sides come to 1020 * 0.7071 = 721.2 pixels, which is 0.668 of the width but 0.376 of the
  // height.
  const double bw = (540 + 480) * s, bh = (540 + 480) * s;
  EXPECT_NEAR(box[2], bw / 1080, 1e-5);
  EXPECT_NEAR(box[3], bh / 1920, 1e-5);
  EXPECT_NEAR(box[0] + box[2] / 2, 0.5, 1e-6);
  EXPECT_NEAR(box[1] + box[3] / 2, 0.375, 1e-6);
  // The matrix leads from the drawn box back to the picture, both measured from their centres, so
  // it also carries the growth of the box: 0.7071 * 721.2 / 540 = 0.944.
  EXPECT_NEAR(t.m[0], s * bw / 540, 1e-4);
  EXPECT_NEAR(t.m[1], s * bh / 540, 1e-4);
  EXPECT_NEAR(t.m[2], -s * bw / 480, 1e-4);
  EXPECT_NEAR(t.m[3], s * bh / 480, 1e-4);
  // The corners of the drawn box lie outside the turned picture.
  EXPECT_GT(std::abs(t.m[0] * 0.5 + t.m[1] * 0.5), 0.5);

  // A box without width would put a zero under that division, so it keeps the identity matrix and
  // its own place.
  Box flat{0.1f, 0.1f, 0, 0.5f};
  EXPECT_EQ(turn(30, flat).m, (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(flat, (Box{0.1f, 0.1f, 0, 0.5f}));
}

TEST(Place, FittedBoxKeepsTheContentShapeCentred) {
  // A square item box (540 x 540 pixels) and a 2:1 picture: full width, half height.
  const Box fit = fitted({0.25f, 0.25f, 0.5f, 0.28125f}, 200, 100);
  // The picture becomes 540 x 270 pixels. 270 / 1920 = 0.140625 is its height, and the other 270
  // pixels are split above and below, 135 / 1920 = 0.0703125 each.
  EXPECT_NEAR(fit[2], 0.5, 1e-6);
  EXPECT_NEAR(fit[3], 0.140625, 1e-6);
  EXPECT_NEAR(fit[1], 0.25 + 0.0703125, 1e-6);
  const Box tall = fitted({0, 0, 1, 1}, 100, 400);  // 480 x 1920 pixels
  EXPECT_NEAR(tall[2], 480.0 / 1080, 1e-6);
  EXPECT_NEAR(tall[0], (1 - 480.0 / 1080) / 2, 1e-6);
  // Content without a width has no shape to keep, so the box comes back as it was.
  EXPECT_EQ(fitted({0, 0, 1, 1}, 0, 5), (Box{0, 0, 1, 1}));
}

TEST(Feed, CountsEventsAndKeepsTheLastTwelve) {
  Feed tally;
  namespace ev = stagerules::event;
  for (int i = 0; i < 13; ++i) count_event(tally, ev::Chat{"line " + std::to_string(i)}, "/g");
  EXPECT_EQ(tally.chat.size(), 12u);
  EXPECT_EQ(tally.chat.front(), "line 1");
  EXPECT_EQ(tally.version, 13u);

  count_event(tally, ev::Gift{.gift = 5655, .coins = 30}, "/data/stage-assets/gifts");
  const stagerules::Event like = ev::Like{.count = 15};
  count_event(tally, like, "/g");
  count_event(tally, ev::Follow{}, "/g");
  // The version rises by one per counted event, not by its amount: 13 chat lines, a gift, 15 likes
  // in one event and a follow make 16.
  EXPECT_EQ(tally.version, 16u);
  // These events change no total, so they must leave the version alone as well.
  for (const stagerules::Event& quiet : {stagerules::Event{ev::Share{}}, stagerules::Event{ev::BattleWin{}},
                                         stagerules::Event{ev::Hands{}}, stagerules::Event{ev::Stage{"intro"}}})
    count_event(tally, quiet, "/g");
  EXPECT_EQ(tally.version, 16u);
  EXPECT_EQ(tally.coins, 30u);
  EXPECT_EQ(tally.likes, 15u);
  EXPECT_EQ(tally.follows, 1u);
  ASSERT_EQ(tally.gifts.size(), 1u);
  EXPECT_EQ(tally.gifts[0].picture, "/data/stage-assets/gifts/5655.img");

  LockedFeed shared;
  // The lock ends with the lambda, so this thread does not hold the mutex when feed() runs; a
  // feed() that takes the same mutex would otherwise block on its own caller.
  const std::uint64_t before = [&shared] {
    std::lock_guard lock(shared.mutex);
    return shared.feed.likes;
  }();
  feed(shared, like, "/g");
  std::lock_guard lock(shared.mutex);
  EXPECT_EQ(shared.feed.likes, before + 15);
}

}  // namespace
}  // namespace player::scene::testing
