// The text element records on the three roads, a word's record, the shown
// text and the scene check of a text element.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::text::FontRef;
using core::text::Text;
using core::text::TextAnim;
using core::text::TextEnter;
using core::text::TextExit;
using core::text::TextHold;
using core::text::TextMaterial;

// The names stand in the order in which a list fills the record, the same order as the values of
// `kFullText`.
const std::string kTextKeys =
    "one of `text`, `font`, `material`, `color`, `color2`, `depth`, `bevel`, `size`, `height`, `anim`, `kick`, "
    "`melody`, `glow`, `particles`, `from`";
// The three keywords come first and their lengths after them, so a list form starts with three
// strings.
const std::string kTextAnimKeys = "one of `enter`, `hold`, `exit`, `enter_bars`, `hold_bars`, `exit_bars`";
const std::string kEnters = "one of `assemble`, `fly_in`, `sweep`, `reform`";
const std::string kMaterials = "one of `chrome`, `glass`, `neon`, `matte`";

// One value for each of the fifteen fields, in field order and different from the default, so a
// field left unread shows up. The two colors differ as well (2 and 3), which exposes a swap. The
// refusal test also uses this list, with its length of 15, as the base for one value too many.
const std::string kFullText =
    R"(["HI", ["Mono", 400], "neon", 2, 3, 1, 0.05, 0.5, -0.5, ["sweep", "wave", "sweep", 1, 2, 3], 0.5, false, )"
    R"(0.25, 7, 8])";
const std::string kFullFont = R"(["Mono", 400])";
const std::string kFullTextAnim = R"(["fly_in", "burst", "melt", 1, 2, 3])";

// The record of a word alone, field by field.
Text hello() {
  // Baseline for the tests below: they copy it and alter what they need, so a changed default is
  // edited here. Setting the fields one by one keeps the expectation independent of whatever
  // defaults `Text` itself carries.
  Text want;
  want.text = "Hello";
  want.font = FontRef{.family = "Inter", .weight = 800};
  want.material = TextMaterial::Chrome;
  want.color = 1;
  want.color2 = 1;
  want.depth = 0.22f;
  want.bevel = 0.025f;
  want.size = 0.72f;
  want.height = 0.0f;
  // These lengths add up to eight bars, and the validation rows rely on that: setting one of them
  // to zero still leaves a total above zero.
  want.anim = TextAnim{.enter = TextEnter::Assemble,
                       .hold = TextHold::Float,
                       .exit = TextExit::Dissolve,
                       .enter_bars = 2.0f,
                       .hold_bars = 4.0f,
                       .exit_bars = 2.0f};
  want.kick = 0.25f;
  want.melody = true;
  want.glow = 0.0f;
  want.particles = 150000;
  want.from = 0.0f;
  return want;
}

// Checks the defaults by two ways in, a bare word and a read with the other keys absent. Both must
// give the same record apart from the text.
TEST(TextRecords, AbsentKeysTakeTheTablesDefaults) {
  EXPECT_EQ(Text::from_word("Hello"), hello());
  Text hi = hello();
  hi.text = "HI";
  // The one-entry list works because `text` is the first field; the fourteen fields after it fall
  // back to their defaults.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Text>(R"({"text": "HI"})", road), hi);
    EXPECT_EQ(json::read<Text>(R"(["HI"])", road), hi);
  }
  // Font and animation can be checked as records of their own because neither has a required key,
  // unlike `Text`, which refuses input without `text`.
  core_test::expect_defaults(FontRef{.family = "Inter", .weight = 800});
  core_test::expect_defaults(hello().anim);
}

// A word is stored untouched: no trimming, no parsing of what looks like JSON, no removal of line
// breaks. The empty word is accepted too; refusing it is left to `validate()`, and dropping
// control characters to `shown()`.
TEST(TextRecords, FromWordKeepsTheWordAsGiven) {
  for (const std::string word : {"", "  spaced  ", "{\"text\": 1}", "line\nbreak"}) {
    const Text text = Text::from_word(word);
    EXPECT_EQ(text.text, word);
    Text want = hello();
    want.text = word;
    EXPECT_EQ(text, want);
  }
}

// Each entry changes a single field, some by the smallest step, such as weight 800 to 801. If the
// comparison skipped that field, its entry would fail.
TEST(TextRecords, EqualOnlyWhenEveryFieldIs) {
  const std::vector<std::function<void(Text&)>> changes{
      [](Text& t) { t.text = "Hellp"; },         [](Text& t) { t.font.family = "Mono"; },
      [](Text& t) { t.font.weight = 801; },      [](Text& t) { t.material = TextMaterial::Neon; },
      [](Text& t) { t.color = 2; },              [](Text& t) { t.color2 = 2; },
      [](Text& t) { t.depth = 0.3f; },           [](Text& t) { t.bevel = 0.03f; },
      [](Text& t) { t.size = 0.5f; },            [](Text& t) { t.height = 0.1f; },
      [](Text& t) { t.anim.exit = TextExit::Sweep; }, [](Text& t) { t.anim.hold_bars = 5.0f; },
      [](Text& t) { t.kick = 0.5f; },            [](Text& t) { t.melody = false; },
      [](Text& t) { t.glow = 1.0f; },            [](Text& t) { t.particles = 1; },
      [](Text& t) { t.from = 1.0f; },
  };
  for (const auto& change : changes) {
    // A fresh copy per change keeps differences from piling up; otherwise the first change would
    // hide a later field that is not compared.
    Text other = hello();
    change(other);
    EXPECT_NE(other, hello());
  }
}

TEST(TextRecords, ReadTheSameOnEveryRoad) {
  // The lambda edits the expected record, which starts from the defaults with an empty text. That
  // is why the object rows pass an empty `text`, the required key, and their lambdas leave it
  // alone.
  core_test::expect_values<Text>({
      {kFullText,
       [](Text& t) {
         // Positional on purpose: the initializers follow the field order just as the list does,
         // so the two can be compared value by value.
         t = Text{"HI", FontRef{"Mono", 400}, TextMaterial::Neon, 2, 3, 1.0f, 0.05f, 0.5f, -0.5f,
                  TextAnim{TextEnter::Sweep, TextHold::Wave, TextExit::Sweep, 1, 2, 3}, 0.5f, false, 0.25f, 7, 8.0f};
       }},
      {R"({"text": "", "material": {"neon": null}, "depth": 1, "font": {"weight": 400}, "anim": {"exit": "sweep", )"
       R"("enter": "sweep"}})",
       [](Text& t) {
         // The one-key object form of a keyword is accepted on the text roads too, not just on the
         // value road.
         t.material = TextMaterial::Neon;
         t.depth = 1.0f;
         // Only the weight is given, so the family stays "Inter": a partial nested record keeps
         // its other defaults.
         t.font.weight = 400;
         // The input names `exit` before `enter`; with keys, the order is free.
         t.anim.enter = TextEnter::Sweep;
         t.anim.exit = TextExit::Sweep;
       }},
      {R"({"text": "", "font": [], "anim": {}, "particles": 4294967295})",
       [](Text& t) { t.particles = 4294967295u; }},
  });
  core_test::expect_values<FontRef>({{kFullFont, [](FontRef& f) { f = FontRef{"Mono", 400}; }}});
  core_test::expect_values<TextAnim>({
      {kFullTextAnim, [](TextAnim& a) { a = TextAnim{TextEnter::FlyIn, TextHold::Burst, TextExit::Melt, 1, 2, 3}; }},
  });
}

TEST(TextRecords, RefuseWhatTheyCannotHold) {
  const auto text = read_as<Text>;
  const auto font = read_as<FontRef>;
  const auto anim = read_as<TextAnim>;
  // The first message ends in a position, the second is the same without one, for the road that
  // has no text to point into. The column counts from one and marks the last character consumed:
  // in the first row the key `colour` spans columns 15 to 22, hence 22. A missing field is noticed
  // at the closing brace, column 12 in its row.
  core_test::expect_outcomes({
      {text, R"({"text": "a", "colour": 1})", "unknown field `colour`, expected " + kTextKeys + at(22),
       "unknown field `colour`, expected " + kTextKeys},
      {font, R"({"size": 1})", "unknown field `size`, expected `family` or `weight`" + at(7),
       "unknown field `size`, expected `family` or `weight`"},
      {anim, R"({"enter_beats": 1})", "unknown field `enter_beats`, expected " + kTextAnimKeys + at(14),
       "unknown field `enter_beats`, expected " + kTextAnimKeys},
      core_test::one_value_too_many(text, kFullText, 15),
      core_test::one_value_too_many(font, kFullFont, 2),
      core_test::one_value_too_many(anim, kFullTextAnim, 6),
      {text, "[]", "invalid length 0, expected struct Text with 15 elements" + at(2),
       "invalid length 0, expected struct Text with 15 elements"},
      {text, R"({"color": 1})", "missing field `text`" + at(12), "missing field `text`"},
      {text, R"({"text": "a", "font": {"weight": 70000}})", "invalid value: integer `70000`, expected u16" + at(38),
       "invalid value: integer `70000`, expected u16"},
      {text, R"({"text": "a", "font": {"weight": -1}})", "invalid value: integer `-1`, expected u16" + at(35),
       "invalid value: integer `-1`, expected u16"},
      {text, R"({"text": "a", "particles": 5000000000})", "invalid value: integer `5000000000`, expected u32" + at(37),
       "invalid value: integer `5000000000`, expected u32"},
      {text, R"({"text": "a", "melody": 1})", "invalid type: integer `1`, expected a boolean" + at(25),
       "invalid type: integer `1`, expected a boolean"},
      {text, R"({"text": "a", "glow": null})", "invalid type: null, expected f32" + at(26),
       "invalid type: null, expected f32"},
      {text, R"({"text": "a", "color": 1.5})", "invalid type: floating point `1.5`, expected usize" + at(26),
       "invalid type: floating point `1.5`, expected usize"},
      {text, R"({"text": "a", "color2": -1})", "invalid value: integer `-1`, expected usize" + at(26),
       "invalid value: integer `-1`, expected usize"},
      {text, R"({"text": "a", "material": "gold"})", "unknown variant `gold`, expected " + kMaterials + at(32),
       "unknown variant `gold`, expected " + kMaterials},
      // Each keyword set is its own: "melt" leaves, it never enters.
      {text, R"({"text": "a", "anim": {"enter": "melt"}})", "unknown variant `melt`, expected " + kEnters + at(38),
       "unknown variant `melt`, expected " + kEnters},
      {text, R"({"text": null})", "invalid type: null, expected a string" + at(13),
       "invalid type: null, expected a string"},
  });
}

TEST(TextShown, SkipsControlCharactersAndKeepsSixtyFourCharacters) {
  Text text = hello();
  // 36 characters beyond the limit are cut, with no ellipsis or other mark added.
  text.text = std::string(100, 'a');
  EXPECT_EQ(text.shown(), std::string(64, 'a'));
  // The line break vanishes without a blank in its place, so the two runs join.
  text.text = std::string(10, 'a') + "\n" + std::string(10, 'b');
  EXPECT_EQ(text.shown(), std::string(10, 'a') + std::string(10, 'b'));
  // Characters, not bytes; skipped characters do not count.
  text.text = "\x01\u00e9\u0085" + std::string(70, 'z');
  // U+0001 and U+0085 are control characters and drop out. The accented letter counts as one
  // although it takes two bytes in UTF-8, so 63 of the 70 letters fit beside it.
  EXPECT_EQ(text.shown(), "\u00e9" + std::string(63, 'z'));
}

struct CheckRow {
  std::string name;
  // Applied to a fresh `hello()`, which passes validation by itself, so a failure comes from this
  // change alone.
  std::function<void(Text&)> change;
  std::string want;  // "ok" or the message
};

TEST(TextValidate, ReportsTheFirstFailingCheck) {
  // NaN needs its own row because comparisons with it are false: a check for "below 0 or above 64"
  // would let it through.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const std::vector<CheckRow> rows{
      {"a word", [](Text&) {}, "ok"},
      {"blanks", [](Text& t) { t.text = " \u3000\t "; }, "text is empty"},
      {"control characters", [](Text& t) { t.text = "\t\n\r"; }, "text is empty"},
      {"nothing", [](Text& t) { t.text = ""; }, "text is empty"},
      {"empty before the bars",
       [](Text& t) {
         // Both the text and the enter length are bad here, and the text is reported, which fixes
         // the order of the two checks.
         t.text = " ";
         t.anim.enter_bars = 70.0f;
       },
       "text is empty"},
      {"100 letters", [](Text& t) { t.text = std::string(100, 'x'); }, "ok"},
      {"enter 64", [](Text& t) { t.anim.enter_bars = 64.0f; }, "ok"},
      {"enter 64.5", [](Text& t) { t.anim.enter_bars = 64.5f; }, "anim.enter_bars 64.5 is outside 0..64 bars"},
      {"enter -0.5", [](Text& t) { t.anim.enter_bars = -0.5f; }, "anim.enter_bars -0.5 is outside 0..64 bars"},
      {"hold 65", [](Text& t) { t.anim.hold_bars = 65.0f; }, "anim.hold_bars 65 is outside 0..64 bars"},
      {"hold -1", [](Text& t) { t.anim.hold_bars = -1.0f; }, "anim.hold_bars -1 is outside 0..64 bars"},
      {"exit 0.1", [](Text& t) { t.anim.exit_bars = -0.1f; }, "anim.exit_bars -0.1 is outside 0..64 bars"},
      {"enter NaN", [kNaN](Text& t) { t.anim.enter_bars = kNaN; }, "anim.enter_bars NaN is outside 0..64 bars"},
      {"hold inf",
       [](Text& t) { t.anim.hold_bars = std::numeric_limits<float>::infinity(); },
       "anim.hold_bars inf is outside 0..64 bars"},
      {"enter before hold",
       [](Text& t) {
         // Hold is set first, yet enter is reported: the order of the checks decides, not the
         // order of the changes.
         t.anim.hold_bars = 100.0f;
         t.anim.enter_bars = 100.0f;
       },
       "anim.enter_bars 100 is outside 0..64 bars"},
      {"zero bars",
       [](Text& t) {
         // Zero is within 0..64 for a single phase; what is refused is an animation whose three
         // phases are all zero.
         t.anim.enter_bars = 0.0f;
         t.anim.hold_bars = 0.0f;
         t.anim.exit_bars = 0.0f;
       },
       "anim lasts zero bars"},
      {"exit alone zero", [](Text& t) { t.anim.exit_bars = 0.0f; }, "ok"},
      {"weight 0", [](Text& t) { t.font.weight = 0; }, "font weight 0 is outside 1..1000"},
      {"weight 1001", [](Text& t) { t.font.weight = 1001; }, "font weight 1001 is outside 1..1000"},
      {"weight 1", [](Text& t) { t.font.weight = 1; }, "ok"},
      {"weight 1000", [](Text& t) { t.font.weight = 1000; }, "ok"},
  };
  for (const CheckRow& row : rows) {
    Text text = hello();
    row.change(text);
    const auto checked = text.validate();
    // Success and failure fold into one string, so a single comparison covers both, and `error()`
    // is taken only when the check failed.
    EXPECT_EQ(checked ? std::string("ok") : checked.error(), row.want) << row.name;
  }
}

}  // namespace
