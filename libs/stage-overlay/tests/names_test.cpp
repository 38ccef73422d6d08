// Points text, drawable text and gift names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stage_overlay/elements/names.hpp"

namespace stage_overlay {
namespace {

// Fractions are cut, not rounded, so 1234.9 reads 1,234 and 0.7 reads 0. Negative and non-finite
// values read 0, and everything above 1e15 is shown as 1e15.
TEST(FormatScore, WholePointsWithThousandsCommas) {
  const struct {
    double value;
    const char* want;
  } cases[] = {{1234.9, "1,234"},
               {999, "999"},
               {1'500'000, "1,500,000"},
               {0.7, "0"},
               {-5, "0"},
               {std::nan(""), "0"},
               {std::numeric_limits<double>::infinity(), "0"},
               {1e18, "1,000,000,000,000,000"},
               {1e15, "1,000,000,000,000,000"}};
  for (const auto& c : cases) EXPECT_EQ(format_score(c.value), c.want) << c.value;
}

// Both return references into the face table, because the tests below compare faces by address.
const draw::Face& inter() { return draw::faces::FACES[0]; }
const draw::Face& bebas() { return draw::faces::FACES[1]; }

// Characters that the chosen face lacks are dropped, then runs of white space shrink to one space
// and the ends are trimmed. The other face is taken only if it misses strictly fewer characters; a
// tie keeps the requested one.
TEST(Drawable, KeepsWhatTheBetterFaceShows) {
  const struct {
    const char* text;
    const draw::Face* face;
    const char* want;
    const draw::Face* chosen;
  } cases[] = {
      {"\xF0\x9F\x98\x80\xF0\x9F\x94\xA5", &bebas(), "", &bebas()},  // emoji only: no face shows them, a tie
      {"  Big\t \xF0\x9F\x94\xA5 win\n", &bebas(), "Big win", &bebas()},
      {"Big\xF0\x9F\x94\xA5win", &bebas(), "Bigwin", &bebas()},
      // Greek is only in face 0, which then misses fewer characters.
      {"\xCE\xA9mega fan", &bebas(), "\xCE\xA9mega fan", &inter()},
      {"", &bebas(), "", &bebas()},
  };
  for (const auto& c : cases) {
    const elements::Drawable d = elements::drawable(c.text, *c.face);
    EXPECT_EQ(d.text, c.want) << c.text;
    EXPECT_EQ(&d.face, c.chosen) << c.text;
  }
}

// Unlike drawable, gift_name stays with the element's own face: the Greek name survives on the
// plain element but becomes "a gift" in Bebas Neue. Long names are cut, here from 70 letters to
// 64.
TEST(GiftName, FallsBackWhenTheFaceShowsNothing) {
  model::Element bebas_element;
  bebas_element.font = "Bebas Neue";
  model::Element plain;
  model::Gift gift;
  gift.gift_name = "\xF0\x9F\x8C\xB9\xF0\x9F\x8C\xB9";
  EXPECT_EQ(elements::gift_name(plain, gift), "a gift");
  gift.gift_name = "\xCE\xA9\xCE\xA9";  // Greek: shown by face 0 only
  EXPECT_EQ(elements::gift_name(plain, gift), "\xCE\xA9\xCE\xA9");
  EXPECT_EQ(elements::gift_name(bebas_element, gift), "a gift");
  gift.gift_name = std::string(70, 'R');
  EXPECT_EQ(elements::gift_name(bebas_element, gift), std::string(64, 'R'));
}

}  // namespace
}  // namespace stage_overlay
