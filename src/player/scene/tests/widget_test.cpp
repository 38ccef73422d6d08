// Widget pictures: what a widget shows for a tally, and how it is drawn.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "json/write.hpp"

#include "player/scene/widget.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"
#include "widget_layout.hpp"
#include "player/scene/testing/scene_fakes.hpp"

namespace player::scene::testing {
namespace {

using namespace std::chrono_literals;
using Pixel = std::array<std::uint8_t, 4>;

// Checks widgets from the text they show down to the painted pixels. signature() turns a feed and
// the props into the content string, a layout document places that content, and refresh() paints
// the raster when content or size has changed or a missing gift picture is due for another try.
// The raster is read back as four bytes per pixel, B, G, R and A, row after row without padding.
// Time is handed in as a value, so retries are tested without waiting.
Pixel pixel_at(const Widget& w, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * w.size().w + x) * 4;
  const auto& r = w.raster();
  return {r[at], r[at + 1], r[at + 2], r[at + 3]};
}

// Rows holding any pixel that is not fully transparent.
std::vector<std::uint32_t> painted_rows(const Widget& w) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t y = 0; y < w.size().h; ++y)
    for (std::uint32_t x = 0; x < w.size().w; ++x)
      if (pixel_at(w, x, y)[3] != 0) {
        // One painted pixel is enough, so each row is listed once and in rising order; front() is
        // the top row and back() the bottom one.
        rows.push_back(y);
        break;
      }
  return rows;
}

Feed tally_of(std::uint64_t likes, std::uint64_t follows, std::uint64_t coins) {
  Feed f;
  f.likes = likes, f.follows = follows, f.coins = coins;
  return f;
}

TEST(Widget, BarsShowTheirCountAgainstTheTarget) {
  // A target of zero or less, or none on likes, becomes the next step above the count: 250 gives
  // 500. A goal with no target, or one that is not a number, uses 1000. Fractions are cut, so 4.9
  // counts as 4. "coins" and "gifts" both read the feed's coins, and an empty label still leaves
  // its two spaces.
  struct Case {
    const char* kind;
    const char* props;
    Feed tally;
    const char* signature;
    std::uint32_t filled;  // of 100 columns
  } cases[] = {
      {"likes", "{}", tally_of(0, 0, 0), "Likes  0 / 1", 0},
      {"likes", "{}", tally_of(7, 0, 0), "Likes  7 / 10", 70},
      {"likes", "{}", tally_of(10, 0, 0), "Likes  10 / 20", 50},
      {"likes", R"({"target":-4})", tally_of(120, 0, 0), "Likes  120 / 200", 60},
      {"followers", R"({"target":4.9})", tally_of(0, 3, 0), "Followers  3 / 4", 75},
      {"goal", R"({"counts":"coins","target":0})", tally_of(9, 9, 250), "Goal  250 / 500", 50},
      {"goal", R"({"counts":"gifts","label":""})", tally_of(0, 0, 100), "  100 / 1000", 10},
      {"goal", R"({"target":300})", tally_of(450, 0, 0), "Goal  450 / 300", 100},
      {"goal", R"({"counts":"followers","target":"20"})", tally_of(0, 50, 0), "Goal  50 / 1000", 5},
  };
  for (const Case& c : cases) {
    Widget w(c.kind, props(c.props), {100, 100});
    EXPECT_EQ(w.signature(c.tally), c.signature);
    GiftPictures pictures;
    ASSERT_TRUE(w.refresh(c.tally, pictures, Instant{}));
    ASSERT_EQ(w.raster().size(), 100u * 100 * 4);
    // Column 0 is painted as soon as the bar is not empty, column 99 only when it is full; 450 of
    // 300 stops at 100 columns. Row 80 lies well inside the bar.
    for (const std::uint32_t x : {0u, 99u}) {
      const bool full = x < c.filled;
      // The unfilled part is white at about a quarter opacity, and its colour bytes are not scaled
      // down by the alpha.
      const Pixel want = full ? Pixel{26, 122, 255, 255} : Pixel{255, 255, 255, 64};
      EXPECT_EQ(pixel_at(w, x, 80), want)
          << c.signature << " column " << x;
    }
  }
}

TEST(Widget, TheBarCoversRowsSixtySixToNinetyThree) {
  // One like against a target of 1 fills the whole width, so the colour in column 20 depends on
  // the row alone.
  Widget w("likes", props(R"({"target":1})"), {40, 100});
  GiftPictures pictures;
  ASSERT_TRUE(w.refresh(tally_of(1, 0, 0), pictures, Instant{}));
  for (std::uint32_t y = 60; y < 100; ++y)
    EXPECT_EQ(pixel_at(w, 20, y) == (Pixel{26, 122, 255, 255}), y >= 66 && y <= 93) << y;
}

TEST(Widget, RedrawsOnlyWhenTheContentChanges) {
  Widget w("likes", props("{}"), {100, 40});
  GiftPictures pictures;
  Feed tally = tally_of(1, 0, 0);
  EXPECT_TRUE(w.refresh(tally, pictures, Instant{}));
  // The passing of time alone does not cause a redraw.
  EXPECT_FALSE(w.refresh(tally, pictures, Instant{} + 10s));
  // The feed's version is not raised here, yet the next refresh paints: it goes by the content,
  // not by the version.
  tally.likes = 2;
  EXPECT_TRUE(w.refresh(tally, pictures, Instant{} + 10s));
  w.set_size({100, 40});
  EXPECT_FALSE(w.refresh(tally, pictures, Instant{} + 10s)) << "the same size keeps the picture";
  w.set_size({100, 41});
  EXPECT_TRUE(w.refresh(tally, pictures, Instant{} + 10s));
  EXPECT_EQ(w.raster().size(), 100u * 41 * 4);
  // Makes the next refresh paint although neither content nor size has changed.
  w.forget_drawn();
  EXPECT_TRUE(w.refresh(tally, pictures, Instant{} + 10s));
}

TEST(Widget, ChatShowsTheLastLinesTopDown) {
  Feed tally;
  for (int i = 0; i < 12; ++i) tally.chat.push_back("line " + std::to_string(i));
  // The number of lines is held between 1 and 12: 0 gives the newest line alone, and 40 gives all
  // twelve, joined by eleven line breaks.
  EXPECT_EQ(Widget("chat", props(R"({"lines":0})"), {100, 100}).signature(tally), "line 11");
  const std::string twelve = Widget("chat", props(R"({"lines":40})"), {100, 100}).signature(tally);
  EXPECT_EQ(std::ranges::count(twelve, '\n'), 11);
  EXPECT_TRUE(twelve.starts_with("line 0\n"));

  Feed three;
  three.chat = {"hello", "", "a much longer chat line"};
  // Without a "lines" prop there are six rows, here 240 / 6 = 40 pixels each, so the first line
  // must begin above row 40.
  Widget w("chat", props("{}"), {300, 240});
  GiftPictures pictures;
  ASSERT_TRUE(w.refresh(three, pictures, Instant{}));
  const auto rows = painted_rows(w);
  // front() and back() below are undefined on an empty vector, so the test has to stop here.
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), 40u);
  EXPECT_LT(rows.back(), 120u) << "three of six rows: the top half";

  const json::Value doc = layout_document("chat", props("{}"), "a\n\nb\nc", "#ffffff", {300, 240}, 0);
  const json::Array& elements = *doc.if_object()->find("elements")->if_array();
  // The blank line takes up no row. c is the fourth line but the third element, at y = 2 / 6 =
  // 0.3333, and each row is 1 / 6 high.
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(json::to_text(elements[2]),
            R"({"id":"c2","kind":"text","x":0.0,"y":0.3333333333333333,"w":1.0,"h":0.16666666666666666,"z":0,)"
            R"("visible":true,"font":"ZQ Pro","size":0.0,"color":"#ffffff","opts":{"text":"c","align":"left"}})");
}

TEST(Widget, TextColoursAndEmptyText) {
  GiftPictures pictures;
  Widget empty("text", props(R"({"text":""})"), {64, 32});
  ASSERT_TRUE(empty.refresh(Feed{}, pictures, Instant{}));
  // An empty text still counts as a first paint, and the result is a fully transparent raster.
  EXPECT_TRUE(std::ranges::all_of(empty.raster(), [](std::uint8_t b) { return b == 0; }));

  // Only a hash sign with six hex digits is taken, in either case. Five digits, a colour name or a
  // stray letter fall back to white.
  struct Case {
    const char* color;
    Pixel strongest;  // B, G, R of the most opaque pixel
  } cases[] = {{"#00ff00", {0, 255, 0, 255}}, {"#00FF00", {0, 255, 0, 255}}, {"#00ff0", {255, 255, 255, 255}},
               {"green", {255, 255, 255, 255}}, {"#00fg00", {255, 255, 255, 255}}};
  for (const Case& c : cases) {
    Widget w("text", props(fmt::format(R"({{"text":"HH","color":"{}"}})", c.color)), {200, 100});
    ASSERT_TRUE(w.refresh(Feed{}, pictures, Instant{}));
    // Letter edges are partly transparent, so the colour is read from the most opaque pixel. If
    // nothing were painted this would stay all zero and match no case.
    Pixel best{};
    for (std::size_t i = 0; i < w.raster().size(); i += 4)
      if (w.raster()[i + 3] > best[3]) best = {w.raster()[i], w.raster()[i + 1], w.raster()[i + 2], w.raster()[i + 3]};
    EXPECT_EQ(best, c.strongest) << c.color;
  }
}

TEST(Widget, GiftCellsAreSquareWhileTheyFit) {
  // A cell is as wide as the widget is high, but never more than its share of the width: 100 /
  // 1000 = 0.1 is below 1 / 6, while 100 / 300 is above it and is cut to 1 / 6.
  struct Case {
    PixelSize size;
    double cell;
  } cases[] = {{{600, 100}, 1.0 / 6}, {{300, 100}, 1.0 / 6}, {{1000, 100}, 0.1}};
  for (const Case& c : cases) {
    const json::Value doc = layout_document("gifts", props("{}"), "1,2", "#ffffff", c.size, 6);
    const json::Array& elements = *doc.if_object()->find("elements")->if_array();
    // All six cells are laid out, although the content names only two gifts.
    ASSERT_EQ(elements.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      const json::Object& e = *elements[i].if_object();
      EXPECT_EQ(*e.find("id")->if_string(), fmt::format("g{}", i));
      EXPECT_NEAR(*e.find("x")->if_float(), static_cast<double>(i) * c.cell, 1e-9);
      EXPECT_NEAR(*e.find("w")->if_float(), c.cell, 1e-9);
      EXPECT_EQ(*e.find("opts")->if_object()->find("src")->if_string(), fmt::format("g{}.png", i));
    }
  }
  // Slot 0 holds a picture and slot 1 is empty, so "g1.png" is refused for want of a picture and
  // "g2.png" for lying past the end. The other refused names do not have the form g, number, .png;
  // a plus sign is accepted, a minus is not, even before 0.
  StripPictures strip{stage_overlay::draw::Image::from_rgba(1, 1, {1, 2, 3, 255}), std::nullopt};
  EXPECT_TRUE(strip_picture(strip, "g0.png"));
  EXPECT_TRUE(strip_picture(strip, "g+0.png"));
  for (const char* refused : {"g1.png", "g2.png", "g-0.png", "g.png", "gx.png", "g0.jpg", "h0.png"})
    EXPECT_FALSE(strip_picture(strip, refused)) << refused;
}

TEST(Widget, AMissingGiftPictureIsTriedAgainEveryTwoSeconds) {
  test_support::TempDir dir;
  Feed tally;
  // The folder is still empty, so the first tries find no 77.img.
  count_event(tally, stagerules::event::Gift{.gift = 77}, dir.path());
  Widget w("gifts", props(R"({"count":1})"), {100, 100});
  GiftPictures pictures;
  const Instant t0{};
  EXPECT_TRUE(w.refresh(tally, pictures, t0));
  EXPECT_FALSE(w.refresh(tally, pictures, t0 + 1900ms));
  // A due retry counts as a repaint even when the file is still missing, and a failed try leaves
  // nothing in pictures.
  EXPECT_TRUE(w.refresh(tally, pictures, t0 + 2s));
  EXPECT_TRUE(pictures.empty());

  std::vector<std::uint8_t> red;
  for (int i = 0; i < 16 * 16; ++i) red.insert(red.end(), {255, 0, 0, 255});
  const auto png = test_support::encode_png(test_support::PngPicture(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8, red));
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // hand before the next refresh reads it.
  std::ofstream(dir.path() / "77.img", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                              static_cast<std::streamsize>(png.size()));
  // Two seconds after the last try at t0 + 2s, so the next one is due.
  EXPECT_TRUE(w.refresh(tally, pictures, t0 + 4s));
  EXPECT_EQ(pictures.size(), 1u);
  // Red in RGBA order comes back as {0, 0, 255, 255}, because the raster puts blue first.
  EXPECT_EQ(pixel_at(w, 50, 50), (Pixel{0, 0, 255, 255}));
  EXPECT_FALSE(w.refresh(tally, pictures, t0 + 10s)) << "every picture is there: no more retries";
}

TEST(Widget, ClockAndTargets) {
  EXPECT_EQ(clock_text(0), "00:00");
  EXPECT_EQ(clock_text(-5), "00:00");
  // 25 hours, 7 minutes and 59.999 seconds: the hours wrap at 24 and the seconds are dropped, not
  // rounded.
  EXPECT_EQ(clock_text((25 * 60 + 7) * 60'000 + 59'999), "01:07");
  // The steps run 1, 2, 5, 10, 20, 50 and so on, and the target is always above the count: 5 gives
  // 10, not 5, so a bar without its own target is never full.
  const std::pair<std::uint64_t, std::uint64_t> steps[] = {{0, 1}, {1, 2}, {2, 5}, {4, 5}, {5, 10}, {19, 20},
                                                           {20, 50}, {99, 100}, {100, 200}, {999'999, 1'000'000}};
  for (const auto& [count, target] : steps) EXPECT_EQ(shown_target(Bar{"", count, std::nullopt}), target) << count;
}

}  // namespace
}  // namespace player::scene::testing
