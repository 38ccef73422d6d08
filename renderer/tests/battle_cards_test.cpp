// The names strip and the supporters' cards: labels, titles, where the
// circles and cards go, and the pixels the cards are made of.
#include "renderer/battle3d/battle_cards.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "renderer/battle3d/battle_labels.hpp"
#include "renderer/battle3d/flat_drawing.hpp"

namespace renderer::battle3d {
namespace {

using stage_overlay::model::Host;
using stage_overlay::model::Supporter;
using stage_overlay::model::Team;

Host host(std::string name, std::string handle, std::string avatar = {}) {
  Host h;
  h.name = std::move(name);
  h.handle = std::move(handle);
  h.avatar = std::move(avatar);
  return h;
}

TEST(BattleLabelsTest, PersonLabel) {
  struct Case {
    const char* name;
    const char* handle;
    const char* label;
  };
  // A name wins over a handle. Leading @ signs shrink to one, so "@@bob" gives "@bob", and a
  // handle of nothing but @ gives an empty label.
  for (const Case& c : {Case{"Ann", "ann", "Ann"}, Case{"", "@@bob", "@bob"}, Case{"", "bob", "@bob"},
                        Case{"", "@", ""}, Case{"", "@@@", ""}, Case{"", "", ""}})
    EXPECT_EQ(person_label(c.name, c.handle), c.label) << c.name << "/" << c.handle;
}

TEST(BattleLabelsTest, SideTitleAndAvatars) {
  // A missing team is allowed and has no avatars at all, unlike the single host below, whose empty
  // avatar still fills one place.
  EXPECT_EQ(side_title(nullptr), "");
  EXPECT_TRUE(side_avatars(nullptr).empty());

  Team one;
  one.name = "Team";
  one.avatar = "";
  one.hosts = {host("Host", "", "host.png")};
  // One host: the team's own label and avatar, even an empty one.
  EXPECT_EQ(side_title(&one), "Team");
  EXPECT_EQ(side_avatars(&one), std::vector<std::string>{""});

  Team three;
  three.name = "Team";
  // Several hosts replace the team's own name. The second has no name, so its handle stands in.
  three.hosts = {host("Ann", "", "a"), host("", "@@bob", "b"), host("Cy", "", "c")};
  EXPECT_EQ(side_title(&three), "Ann, @bob & Cy");
  EXPECT_EQ(side_avatars(&three), (std::vector<std::string>{"a", "b", "c"}));

  Team handle_only;
  // With no name and no hosts, a bare @ leaves nothing to show.
  handle_only.handle = "@";
  EXPECT_EQ(side_title(&handle_only), "");
}

TEST(BattleLabelsTest, CleaningDropsControlCharactersAndCountsCharacters) {
  // Tab, delete and U+0085 are dropped, and the four letters left fit the limit of 10. The literal
  // is split because \x7f would otherwise take the following c as another hex digit.
  EXPECT_EQ(cleaned("a\tb\x7f"
                    "c\u0085d",
                    10),
            "abcd");
  // Each é is two bytes in UTF-8, so a limit of 2 characters keeps four bytes.
  EXPECT_EQ(cleaned("\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
  EXPECT_EQ(cleaned("abc", 0), "");
}

SharedPicture solid_picture(Rgb colour) {
  // Every byte starts at 255, which makes the picture opaque; the loop then only has to fill in
  // the colours.
  std::vector<std::uint8_t> rgba(224 * 224 * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = colour.r, rgba[i + 1] = colour.g, rgba[i + 2] = colour.b;
  auto image = stage_overlay::draw::Image::from_rgba(224, 224, rgba);
  return std::make_shared<const Picture>(Picture{std::move(rgba), std::move(*image)});
}

Rgb rgb_at(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  // Four bytes a pixel, row after row: x = 16, y = 2 at a width of 1536 starts at byte (2 * 1536 +
  // 16) * 4 = 12352.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}
std::uint8_t alpha_at(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
}

TEST(BattleStripTest, CirclesSitAt16And24ApartAndTheTitleStartsAfterThem) {
  // Only the middle host has a picture, so the circles on either side of it show silhouettes.
  const StripSide left{"Ann, Bo & Cy", {"a", "b", "c"}, {nullptr, solid_picture({1, 2, 3}), nullptr}};
  const StripSide right{"", {""}, {nullptr}};
  const auto pixels = strip_pixels(left, right);
  // Asserted, because the pixel reads below would run past the end of a shorter buffer.
  ASSERT_EQ(pixels.size(), std::size_t{kStripWidth} * kStripHeight * 4);
  const Rgb light_left{255, 108, 154};  // the head of a silhouette
  EXPECT_EQ(rgb_at(pixels, kStripWidth, 16, 16), light_left);
  EXPECT_EQ(rgb_at(pixels, kStripWidth, 40, 16), (Rgb{1, 2, 3}));
  EXPECT_EQ(rgb_at(pixels, kStripWidth, 64, 16), light_left);
  // The right side is mirrored: 1520 lies 16 short of 1536, the width the title inset below
  // divides by.
  EXPECT_EQ(rgb_at(pixels, kStripWidth, 1520, 16), light_colour(kRightDefault));
  EXPECT_EQ(light_colour(kRightDefault), (Rgb{109, 163, 255}));
  for (std::uint32_t x : {16u, 64u, 1520u}) EXPECT_EQ(alpha_at(pixels, kStripWidth, x, 16), 255) << x;
  EXPECT_EQ(rgb_at(pixels, kStripWidth, 16, 2), kDark);  // above the head, inside the circle

  // The third circle is centred at 16 + 2 * 24 = 64, and the title starts 22 further on, at 86.
  // Without circles there is no inset.
  EXPECT_FLOAT_EQ(strip_title_inset(3), 86.0f / 1536);
  EXPECT_FLOAT_EQ(strip_title_inset(0), 0);
  // The title is painted from x = 86 on, and nothing lies between the circles and it.
  bool title = false;
  for (std::uint32_t y = 0; y < kStripHeight; ++y) {
    for (std::uint32_t x = 80; x < 86; ++x) EXPECT_EQ(alpha_at(pixels, kStripWidth, x, y), 0) << x << "," << y;
    // Stops at 768, the middle of the strip, so that the right side's circle cannot pass for a
    // title.
    for (std::uint32_t x = 86; x < 768; ++x) title = title || alpha_at(pixels, kStripWidth, x, y) > 0;
  }
  EXPECT_TRUE(title);
}

TEST(BattleStripTest, TheKeyChangesWithTitlesLinksAndReadiness) {
  const StripSide left{"A", {"a"}, {nullptr}};
  const StripSide right{"B", {"b"}, {nullptr}};
  const std::string key = strip_key(left, right);
  EXPECT_EQ(key, strip_key(left, right));
  // The link is the same but its picture is now there, so a strip kept under the old key would go
  // on showing the silhouette.
  EXPECT_NE(key, strip_key({"A", {"a"}, {solid_picture({})}}, right));
  EXPECT_NE(key, strip_key({"A", {"z"}, {nullptr}}, right));
  EXPECT_NE(key, strip_key(left, {"C", {"b"}, {nullptr}}));
}

TEST(BattleCardsTest, AnElementAcrossTheWholeCanvasLaysOutInside3To97Percent) {
  // A margin of 0.03 on each side leaves 0.94, which three pitches of about 0.313 fill exactly.
  const CardRow row = card_row({0, 0, 1, 1}, 3, 16.0f / 9);
  EXPECT_FLOAT_EQ(row.x0, 0.03f);
  EXPECT_FLOAT_EQ(row.y0, 0.03f);
  EXPECT_FLOAT_EQ(row.aw, 0.94f);
  // Whatever a pitch leaves beside its card is split evenly between left and right.
  EXPECT_NEAR(row.centre_u(0) - row.card_w / 2, 0.03f + (row.pitch - row.card_w) / 2, 1e-6);
  EXPECT_NEAR(row.start, 0.03f, 1e-6);
  EXPECT_NEAR(row.start + 3 * row.pitch, 0.97f, 1e-6);
  EXPECT_NEAR(row.centre_v(), 0.5f, 1e-6);
  // Widths are shares of the canvas width and heights of its height, so 16/9 converts between them
  // before the 1.5 applies.
  EXPECT_NEAR(row.card_h, row.card_w * 16 / 9 * 1.5f, 1e-6);  // 2:3 in pixels

  // A low element: the height limits the cards, which stay centred.
  const CardRow low = card_row({0.1f, 0.5f, 0.8f, 0.2f}, 3, 16.0f / 9);
  // The card takes the full height of 0.2. At 2:3 it is 0.133 canvas heights wide, and dividing by
  // 16/9 makes that 0.075 of the canvas width.
  EXPECT_NEAR(low.card_w, 0.2f * 2 / 3 / (16.0f / 9), 1e-6);
  // The element's middle is 0.1 + 0.8 / 2 = 0.5.
  EXPECT_NEAR(low.start + 1.5f * low.pitch, 0.5f, 1e-6);
  // No supporters lay out as one card.
  EXPECT_FLOAT_EQ(card_row({0.1f, 0.1f, 0.3f, 0.8f}, 0, 1).card_w, card_row({0.1f, 0.1f, 0.3f, 0.8f}, 1, 1).card_w);
  // A card in the middle faces straight ahead, and one to the left of it has a positive yaw.
  EXPECT_FLOAT_EQ(card_yaw(0.5f), 0);
  EXPECT_GT(card_yaw(0.2f), 0);
}

Supporter supporter(std::string name, std::string handle, double score, std::string avatar = {}) {
  Supporter s;
  s.name = std::move(name);
  s.handle = std::move(handle);
  s.score = score;
  s.avatar = std::move(avatar);
  return s;
}

TEST(BattleCardsTest, CardPixels) {
  const Rgb colour{200, 100, 50};
  const auto silhouette = card_pixels(supporter("Ann", "", 1500), nullptr, colour);
  ASSERT_EQ(silhouette.size(), std::size_t{kCardWidth} * kCardHeight * 4);
  EXPECT_EQ(rgb_at(silhouette, kCardWidth, 0, 0), colour);  // the frame
  EXPECT_EQ(rgb_at(silhouette, kCardWidth, 255, 383), colour);
  EXPECT_EQ(rgb_at(silhouette, kCardWidth, 16, 16), (Rgb{100, 50, 25}));      // the square's corner: half the colour
  EXPECT_EQ(rgb_at(silhouette, kCardWidth, 128, 100), light_colour(colour));  // the head
  EXPECT_EQ(rgb_at(silhouette, kCardWidth, 128, 245), kDark);                 // between the square and the name
  for (std::size_t i = 3; i < silhouette.size(); i += 4) ASSERT_EQ(silhouette[i], 255);
  // The score and the name are painted over the dark part.
  auto painted = [&](const std::vector<std::uint8_t>& pixels, std::uint32_t top, std::uint32_t bottom) {
    // Columns 16 to 239 leave out the frame, whose colour would otherwise count as paint.
    for (std::uint32_t y = top; y < bottom; ++y)
      for (std::uint32_t x = 16; x < 240; ++x)
        if (rgb_at(pixels, kCardWidth, x, y) != kDark) return true;
    return false;
  };
  // The score lies in rows 311 to 364 and the name in rows 250 to 303.
  EXPECT_TRUE(painted(silhouette, 311, 365));
  EXPECT_TRUE(painted(silhouette, 250, 304));

  const auto photo = card_pixels(supporter("", "@", 0), solid_picture({9, 8, 7}), colour);
  // The square runs from 16 to 239, which is 224 pixels, the size solid_picture makes, so both
  // corners show the photo.
  EXPECT_EQ(rgb_at(photo, kCardWidth, 16, 16), (Rgb{9, 8, 7}));
  EXPECT_EQ(rgb_at(photo, kCardWidth, 239, 239), (Rgb{9, 8, 7}));
  EXPECT_FALSE(painted(photo, 250, 304));  // an empty label: no name
}

TEST(BattleCardsTest, TheKeyChangesWithEveryShownValue) {
  const Supporter base = supporter("Ann", "ann", 10, "a");
  const std::string key = card_key(base, false, kLeftDefault);
  // Equal input has to give an equal key, or an unchanged card would look changed.
  EXPECT_EQ(key, card_key(base, false, kLeftDefault));
  EXPECT_NE(key, card_key(base, true, kLeftDefault));
  EXPECT_NE(key, card_key(base, false, kRightDefault));
  // Each variant differs from the base in one field alone, so leaving the name, handle, score or
  // avatar out of the key fails here.
  for (const Supporter& changed : {supporter("Bo", "ann", 10, "a"), supporter("Ann", "bo", 10, "a"),
                                   supporter("Ann", "ann", 11, "a"), supporter("Ann", "ann", 10, "b")})
    EXPECT_NE(key, card_key(changed, false, kLeftDefault));
}

TEST(BattleCardsTest, OneRebuildAFrameUnlessBlocking) {
  // Without blocking, the first use spends the only rebuild; with it, even ten uses leave the
  // allowance open.
  RebuildAllowance frame(false);
  EXPECT_TRUE(frame.left());
  frame.use();
  EXPECT_FALSE(frame.left());
  RebuildAllowance blocking(true);
  for (int i = 0; i < 10; ++i) blocking.use();
  EXPECT_TRUE(blocking.left());
}

TEST(BattleFlatDrawingTest, ElementsOnATransparentCanvas) {
  // No elements give 5 * 3 * 4 = 60 zero bytes, a fully transparent canvas.
  EXPECT_EQ(render_elements_rgba(5, 3, {}, no_pictures()), std::vector<std::uint8_t>(5 * 3 * 4, 0));
  const auto element = text_element("t", "Hi", {0.1f, 0.2f, 0.3f, 0.4f}, "#ff0000", "left");
  EXPECT_EQ(element.kind, stage_overlay::model::Kind::Text);
  EXPECT_TRUE(element.visible);
  EXPECT_EQ(*element.opts.find("text")->if_string(), "Hi");
  EXPECT_EQ(*element.opts.find("align")->if_string(), "left");
  const auto red =
      render_elements_rgba(64, 32, {text_element("t", "H", {0, 0, 1, 1}, "#ff0000", "center")}, no_pictures());
  bool painted = false;
  // Red equals alpha in a fully covered pixel and, where colours are premultiplied, at a soft edge
  // too.
  for (std::size_t i = 0; i < red.size(); i += 4) painted = painted || (red[i + 3] > 0 && red[i] == red[i + 3]);
  EXPECT_TRUE(painted);
}

TEST(BattleFlatDrawingTest, SlotPicturesAnswerTheirTwoNamesOnly) {
  auto image = stage_overlay::draw::Image::from_rgba(1, 1, {1, 2, 3, 255});
  // The first argument answers to "slot" and the second to "photo-slot"; a missing one answers
  // nothing, as does any other name.
  const auto lookup = slot_pictures(image, std::nullopt);
  ASSERT_TRUE(lookup("slot"));
  // Comparing ids shows that the lookup gives the image passed in, not merely one with equal
  // pixels.
  EXPECT_EQ(lookup("slot")->id(), image->id());
  EXPECT_FALSE(lookup("photo-slot"));
  EXPECT_FALSE(lookup("other"));
  EXPECT_FALSE(slot_pictures(std::nullopt, image)("slot"));
  EXPECT_TRUE(slot_pictures(std::nullopt, image)("photo-slot"));
}

}  // namespace
}  // namespace renderer::battle3d
