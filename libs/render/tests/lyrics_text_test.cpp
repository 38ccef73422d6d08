// How the lyric band writes its lines: white space collapsed, full Unicode
// upper-casing, and Greek capitals without accents.
#include <gtest/gtest.h>

#include <string>

#include "render/detail/lyrics/text.hpp"

namespace {

using render::lyrics::display_text;

TEST(LyricText, CollapsesWhiteSpaceAndUpperCases) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"  hello   world  ", "HELLO WORLD"},
      {"one\ttwo\nthree", "ONE TWO THREE"},
      {"no\u00A0break\u3000ideographic", "NO BREAK IDEOGRAPHIC"},
      {"", ""},
      {" \t\n ", ""},
      {"stra\u00DFe", "STRASSE"},        // one character becomes two
      {"\u0149", "\u02BCN"},             // so does n preceded by apostrophe
      {"caf\u00E9", "CAF\u00C9"},
      {"bad \xFF byte", "BAD \uFFFD BYTE"},
  };
  for (const Case& c : cases) EXPECT_EQ(display_text(c.text), c.shown) << c.text;
}

TEST(LyricText, GreekCapitalsCarryNoAccents) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"\u0386\u03BB\u03C6\u03B1", "\u0391\u039B\u03A6\u0391"},  // Άλφα
      {"\u03AC\u03AD\u03AE\u03AF\u03CC\u03CD\u03CE", "\u0391\u0395\u0397\u0399\u039F\u03A5\u03A9"},
      {"\u0388\u0389\u038A\u038C\u038E\u038F", "\u0395\u0397\u0399\u039F\u03A5\u03A9"},
      {"\u03CA", "\u03AA"},  // ϊ
      {"\u0390", "\u03AA"},  // ΐ
      {"\u03CB", "\u03AB"},  // ϋ
      {"\u03B0", "\u03AB"},  // ΰ
      {"\u03BB\u03CC\u03B3\u03BF\u03C2", "\u039B\u039F\u0393\u039F\u03A3"},  // final sigma
  };
  for (const Case& c : cases) EXPECT_EQ(display_text(c.text), c.shown) << c.text;
}

TEST(LyricText, CombiningMarksAfterGreekAreDroppedOrMerged) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"\u03B1\u0301", "\u0391"},             // acute after a Greek letter: dropped
      {"\u03B5\u0300\u0313\u0314\u0342", "\u0395"},
      {"e\u0301", "E\u0301"},                 // after a Latin letter: kept
      {"\u0399\u0308", "\u03AA"},             // Ι + diaeresis merge into Ϊ
      {"\u03B9\u0308", "\u03AA"},             // also once ι is upper-cased
      {"\u03C5\u0344", "\u03AB"},             // υ + dialytika tonos: Ϋ
      {"\u03B1\u0308", "\u0391"},             // diaeresis after another Greek letter: dropped
      {"\u0301a", "\u0301A"},                 // nothing before it: kept
      {"\u03B1 \u0301", "\u0391 \u0301"},     // after the space: kept
      {"x\u0308", "X\u0308"},
  };
  for (const Case& c : cases) EXPECT_EQ(display_text(c.text), c.shown) << c.text;
}

}  // namespace
