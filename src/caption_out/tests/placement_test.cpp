/*
 * Checks how fractions and JSON properties become a pixel box and a style, and which of several
 * boxes the output uses. The first tests call placed() and hex() directly with tables of input.
 * The later ones hand scenes and layouts to an Output, then look at the box it remembers or at the
 * alpha of single painted pixels. Every time is passed in as a number, so fades are tested without
 * waiting.
 */
#include "caption_out/placement.hpp"

#include <gtest/gtest.h>

#include "caption_out/output.hpp"
#include "caption_render/render.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "scenes/scene.hpp"

namespace caption_out {
namespace {

// Keeps the members in document order, which the exact text comparisons below depend on. Text that
// is not a JSON object fails the test and gives an empty object, so callers can go on.
json::Object props(std::string_view text) {
  auto value = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
  EXPECT_TRUE(value && value->if_object()) << text;
  return value && value->if_object() ? *value->if_object() : json::Object();
}

LastBox box(double x, double y, double w, double h, std::string_view style = "{}") {
  return {props(style), x, y, w, h};
}

// Each edge is turned into pixels of the 1080 x 1920 frame, rounded and clamped, and the size is
// the difference of the edges. Boxes under 40 pixels either way give no placement.
TEST(Placed, EdgesRoundAndClampAndSmallBoxesAreIgnored) {
  struct Case {
    const char* what;
    LastBox box;
    std::optional<Rect> rect;
  };
  // In the first case the x edges 0.5 and 0.1 become 540 and 108, so the box starts at 108 and is
  // 432 wide. In the halves case the edges 0.5 and 540.5 round to 1 and 541, which keeps the width
  // at 540.
  const Case cases[] = {
      {"x 0.5 with w -0.4", box(0.5, 0.1, -0.4, 0.2), Rect{108, 192, 432, 384}},
      {"the same leftwards", box(0.1, 0.1, 0.4, 0.2), Rect{108, 192, 432, 384}},
      {"upwards", box(0.0, 0.5, 1.0, -0.25), Rect{0, 480, 1080, 480}},
      {"clamped to the frame", box(-0.5, 0.9, 2.0, 0.5), Rect{0, 1728, 1080, 192}},
      {"32 pixels wide", box(0.1, 0.1, 0.03, 0.5), std::nullopt},
      {"39 pixels high", box(0.1, 0.0, 0.5, 39.0 / 1920), std::nullopt},
      {"40 pixels each way", box(0.0, 0.0, 40.0 / 1080, 40.0 / 1920), Rect{0, 0, 40, 40}},
      {"halves away from zero", box(0.5 / 1080, 0.0, 0.5, 0.5), Rect{1, 0, 540, 960}},
      {"not a number", box(std::nan(""), 0.1, 0.5, 0.5), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto placed = c.box.placed();
    EXPECT_EQ(placed ? std::optional(placed->rect) : std::nullopt, c.rect) << c.what;
  }
}

TEST(Placed, PropertiesSetTheStyle) {
  struct Case {
    const char* props;
    caption_render::Style style;
  };
  // Builds an expected style from the default one plus the changes a case names, so that comparing
  // whole styles also catches a property that alters something else.
  const auto style = [](auto&& set) {
    caption_render::Style s;
    // The bytes run alpha, blue, green, red from the top, so the colour's digits appear in reverse
    // order below the alpha.
    s.bg_color = 0x8C330B1C;  // #1C0B33 at 140
    set(s);
    return s;
  };
  // A line count is held to 1 to 3, and one that is not a whole non-negative number gives 1. A
  // bgAlpha is a percentage held to 0 to 100: 50 gives 127.5, rounded to 0x80. A value of the
  // wrong type or an unknown name elsewhere leaves the default.
  const Case cases[] = {
      {"{}", style([](auto&) {})},
      {R"({"lines":0})", style([](auto& s) { s.lines = 1; })},
      {R"({"lines":2})", style([](auto& s) { s.lines = 2; })},
      {R"({"lines":7})", style([](auto& s) { s.lines = 3; })},
      {R"({"lines":2.0})", style([](auto& s) { s.lines = 1; })},
      {R"({"lines":-2})", style([](auto& s) { s.lines = 1; })},
      {R"({"lines":"2"})", style([](auto& s) { s.lines = 1; })},
      {R"({"bgAlpha":50})", style([](auto& s) { s.bg_color = 0x80330B1C; })},
      {R"({"bgAlpha":-5})", style([](auto& s) { s.bg_color = 0x00330B1C; })},
      {R"({"bgAlpha":250})", style([](auto& s) { s.bg_color = 0xFF330B1C; })},
      {R"({"bgAlpha":"50"})", style([](auto&) {})},
      {R"({"bg":false,"bgColor":"#FF0000","bgAlpha":100})", style([](auto& s) {
         // Turning the background off also zeroes its colour, whatever bgColor and bgAlpha say.
         s.bg = false;
         s.bg_color = 0;
       })},
      {R"({"bg":"false"})", style([](auto&) {})},
      {R"({"bgColor":"#FF0000","bgAlpha":100})", style([](auto& s) { s.bg_color = 0xFF0000FF; })},
      {R"({"bgColor":"red"})", style([](auto&) {})},
      {R"({"color":"#FFcc00"})", style([](auto& s) { s.color = caption_render::Rgb{255, 204, 0}; })},
      {R"({"font":"Bebas Neue","shadow":true,"show":"original"})", style([](auto& s) {
         s.font = "Bebas Neue";
         s.shadow = true;
         s.show = caption_render::kShowSpoken;
       })},
      {R"({"font":"ZQ Pro","show":"translation"})", style([](auto& s) {
         s.font = "ZQ Pro";
         s.show = caption_render::kShowTranslated;
       })},
      {R"({"font":"Comic Sans","show":"both","shadow":1})", style([](auto&) {})},
  };
  for (const Case& c : cases) {
    // The box is fixed and large, so a missing placement can't come from its size.
    const auto placed = box(0.1, 0.1, 0.5, 0.5, c.props).placed();
    ASSERT_TRUE(placed) << c.props;
    EXPECT_EQ(placed->style, c.style) << c.props;
  }
}

TEST(Hex, OnlySevenBytesWithAHashAndSixDigits) {
  // hex takes a pointer, and null is accepted and gives no colour, as the last check shows.
  const auto hex_of = [](json::Value value) { return hex(&value); };
  EXPECT_EQ(hex_of("#FFcc00"), (caption_render::Rgb{255, 204, 0}));
  EXPECT_EQ(hex_of("#000000"), (caption_render::Rgb{0, 0, 0}));
  // Most of these fail on length or the missing hash; "#ggcc00" has the right length and fails on
  // its digits.
  for (const char* bad : {"#ffcc0", "ffcc00", "#fff", "#ffcc00 ", " #ffcc00", "#ggcc00", "white", "#ffcc000"})
    EXPECT_EQ(hex_of(bad), std::nullopt) << bad;
  EXPECT_EQ(hex_of(json::Value(0xFFCC00)), std::nullopt);
  EXPECT_EQ(hex(nullptr), std::nullopt);
}

TEST(DefaultBox, ABlackBoxAt60PercentWithTwoLinesOfBoth) {
  const auto placed = default_box().placed();
  ASSERT_TRUE(placed);
  // The edges 0.62 and 0.76 of 1920 are 1190.4 and 1459.2, which round to 1190 and 1459 and leave
  // a height of 269.
  EXPECT_EQ(placed->rect, (Rect{54, 1190, 972, 269}));
  // 60 % of 255 is 153, or 0x99, above a black of zeros.
  EXPECT_EQ(placed->style.bg_color, 0x99000000u);
  EXPECT_TRUE(placed->style.bg);
  EXPECT_EQ(placed->style.lines, 2u);
  EXPECT_EQ(placed->style.show, 0);
  EXPECT_EQ(json::to_text(default_box().to_value()),
            R"({"x":0.05,"y":0.62,"w":0.9,"h":0.14,"props":{"bg":true,"bgColor":"#000000","bgAlpha":60,"lines":2,"show":"both"}})");
}

// Everything but x is the same for each item, so x tells which one was picked.
scenes::Item item(std::string kind, bool hidden, double x, std::string_view style = "{}") {
  scenes::Item it;
  it.kind = std::move(kind);
  it.hidden = hidden;
  it.x = x;
  it.y = 0.5;
  it.w = 0.5;
  it.h = 0.2;
  it.props = props(style);
  return it;
}

// The text item fails on its kind and the next one is hidden, so the third wins although the
// fourth would qualify too. Its properties are remembered as given, with no defaults filled in.
TEST(Place, TheFirstCaptionItemNotHiddenIsRemembered) {
  Output output;
  scenes::Scene scene;
  scene.items = {item("text", false, 0.0), item("captions", true, 0.1), item("captions", false, 0.2, R"({"lines":3})"),
                 item("captions", false, 0.3)};
  output.place(&scene);
  ASSERT_TRUE(output.last());
  EXPECT_EQ(output.last()->x, 0.2);
  EXPECT_EQ(json::to_text(output.last()->to_value()), R"({"x":0.2,"y":0.5,"w":0.5,"h":0.2,"props":{"lines":3}})");

  // A box too small empties the scene's placement and keeps the last box.
  scenes::Scene small;
  small.items = {item("captions", false, 0.1)};
  // 0.03 of 1080 is about 32 pixels, under the minimum of 40.
  small.items[0].w = 0.03;
  output.place(&small);
  EXPECT_EQ(output.last()->x, 0.2);
  output.place(nullptr);
  EXPECT_EQ(output.last()->x, 0.2) << "no scene forgets nothing";
}

stage_overlay::model::Element caption_element(bool visible, float x, float y, float w, float h) {
  stage_overlay::model::Element element;
  element.kind = stage_overlay::model::Kind::from_name("captions");
  element.visible = visible;
  element.x = x;
  element.y = y;
  element.w = w;
  element.h = h;
  return element;
}

// The element's own font replaces the one in its options, in the same position, and its colour is
// added at the end because the options had none.
TEST(PlaceLayout, TheFirstVisibleCaptionElementGivesFontAndColourToItsOptions) {
  Output output;
  stage_overlay::model::OverlayLayout layout;
  const stage_overlay::model::Element hidden = caption_element(false, 0.1f, 0.1f, 0.5f, 0.5f);
  // 0.25 is exact in binary, so the float still equals the double it is compared with below; 0.1f
  // would not.
  stage_overlay::model::Element shown = caption_element(true, 0.25f, 0.1f, 0.5f, 0.5f);
  shown.font = "Bebas Neue";
  shown.color = "#00ff00";
  shown.opts = props(R"({"font":"ZQ Pro","show":"original"})");
  // A copy that differs only in kind, placed first, so that the test fails if the kind is ignored.
  stage_overlay::model::Element text = shown;
  text.kind = stage_overlay::model::Kind::from_name("text");
  layout.elements = {text, hidden, shown};
  output.place_layout(&layout);
  ASSERT_TRUE(output.last());
  EXPECT_EQ(output.last()->x, 0.25);
  EXPECT_EQ(json::to_text(json::Value(output.last()->props)),
            R"({"font":"Bebas Neue","show":"original","color":"#00ff00"})");
  const auto placed = output.last()->placed();
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->style.font, "Bebas Neue");
  EXPECT_EQ(placed->style.color, (caption_render::Rgb{0, 255, 0}));
}

// The placement `paint` chooses, read from where its background box lands:
// a box with a solid background and no words of the view in its corner.
class Paint : public ::testing::Test {
 protected:
  // The view has to be opened first, and show must carry the same run number, since a snapshot of
  // another run is ignored.
  Paint() {
    output.open_view(1);
    live_captions::CaptionState state;
    state.spoken.finals = {{"hello", 1, {}, {}, 0, 0}};
    output.show(1, state, kNow);
  }
  // Whether the pixel at (x, y) was painted.
  bool painted(std::uint32_t x, std::uint32_t y) {
    std::vector<std::uint8_t> frame;
    output.paint(frame, kWidth, kHeight, kNow);
    // An empty frame means there was no view to draw, which counts as not painted.
    if (frame.size() != caption_render::kFrameBytes) return false;
    return frame[(std::size_t{y} * kWidth + x) * 4 + 3] != 0;
  }
  static constexpr std::uint64_t kNow = 1'700'000'000'000'000;
  Output output;
};

// Two pixels tell the boxes apart at first: (80, 1220) lies in the default box only, and (20, 50)
// in the layout's, which covers 540 x 192 from the top left corner. The scene's box starts at
// (540, 960), so (560, 1110) stands for it.
TEST_F(Paint, SceneThenLayoutThenLastThenDefault) {
  EXPECT_TRUE(painted(80, 1220)) << "the default box";
  EXPECT_FALSE(painted(20, 50));

  // The last good box: the layout's, once the layout loses it.
  stage_overlay::model::OverlayLayout layout;
  layout.elements = {caption_element(true, 0.0f, 0.0f, 0.5f, 0.1f)};
  output.place_layout(&layout);
  EXPECT_TRUE(painted(20, 50));
  EXPECT_FALSE(painted(80, 1220));

  scenes::Scene scene;
  scene.items = {item("captions", false, 0.5)};
  output.place(&scene);
  EXPECT_TRUE(painted(560, 1110)) << "the scene's box goes first";
  EXPECT_FALSE(painted(20, 50));

  // Clearing the scene leaves the layout's placement in force.
  output.place(nullptr);
  EXPECT_TRUE(painted(20, 50)) << "the layout's box again";
  output.place_layout(nullptr);
  // The scene was placed after the layout, so its box is the remembered one. Falling back to the
  // layout in between did not change that.
  EXPECT_TRUE(painted(560, 1110)) << "the last box remembered is the scene's";
  EXPECT_FALSE(painted(20, 50));
}

TEST_F(Paint, WithoutAViewAnEmptyBufferStaysEmpty) {
  output.hide(2);
  std::vector<std::uint8_t> frame;
  output.paint(frame, kWidth, kHeight, kNow);
  EXPECT_EQ(frame.size(), caption_render::kFrameBytes) << "another run's hide leaves the view";
  output.hide(1);
  std::vector<std::uint8_t> empty;
  output.paint(empty, kWidth, kHeight, kNow);
  EXPECT_TRUE(empty.empty());
  // No capacity means that paint did not even allocate a frame.
  EXPECT_EQ(empty.capacity(), 0u);
  // A buffer that already holds something is left as it is, neither cleared nor resized.
  std::vector<std::uint8_t> other(16, 7);
  output.paint(other, kWidth, kHeight, kNow);
  EXPECT_EQ(other, std::vector<std::uint8_t>(16, 7));
  EXPECT_FALSE(output.on());
}

TEST_F(Paint, VisibleUntilTheFadeEnds) {
  EXPECT_TRUE(output.visible(kNow));
  EXPECT_TRUE(output.visible(kNow + 5'599'999));
  // The end is exclusive: the last visible microsecond is 5,599,999 after the word.
  EXPECT_FALSE(output.visible(kNow + 5'600'000));
  output.show(2, {}, kNow) ;
  EXPECT_TRUE(output.visible(kNow)) << "another run's snapshot changes nothing";
  // An empty snapshot of the view's own run removes the words but leaves the view open, so it is
  // on and not visible.
  output.show(1, {}, kNow);
  EXPECT_FALSE(output.visible(kNow));
  EXPECT_TRUE(output.on());
}

TEST(ViewChange, WakesThePainterWhenTheViewChangesOnly) {
  Output output;
  int wakes = 0;
  output.on_view_change([&wakes] { ++wakes; });
  output.open_view(1);
  output.show(1, {}, 0);
  output.show(2, {}, 0);  // another run's snapshot
  output.hide(2);
  // One wake for the opening and one for run 1's snapshot; the two calls for run 2 add none.
  EXPECT_EQ(wakes, 2);
  output.hide(1);
  output.hide(1);
  // Only the first hide changes the view; the second finds it closed already.
  EXPECT_EQ(wakes, 3);
}

}  // namespace
}  // namespace caption_out
