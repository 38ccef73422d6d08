/*
 * Feeds layouts through validate_layout and compares the exact text of the first error. Each row
 * of the table starts from a valid layout of two elements and changes it, so the reported rule can
 * be traced to that change. Rows with two faults fix the order of the checks: version before
 * canvas, element count before the elements, and an element's own fields before a repeated id. The
 * later tests cover colour parsing, relative paths and the debug form of an error.
 */
#include "stage_overlay/validate.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace stage_overlay::validate {
namespace {

using model::Element;
using model::Kind;
using model::OverlayLayout;

// Each value set here lies within its limits, so a row that alters one field meets only the rule
// it is after.
Element element(std::string id) {
  Element e;
  e.id = std::move(id);
  e.kind = Kind::Score;
  e.x = 0.1f;
  e.y = 0.2f;
  e.w = 0.5f;
  e.h = 0.1f;
  e.z = 10;
  e.visible = true;
  e.font = "Bebas Neue";
  e.color = "#ffffff";
  return e;
}

// The ids run e0, e1 and so on, so they never repeat by accident, and the expected messages can
// name e0.
OverlayLayout layout_of(std::size_t count) {
  OverlayLayout l;
  l.v = 1;
  l.canvas = {1920, 1080, {}};
  for (std::size_t i = 0; i < count; ++i) l.elements.push_back(element("e" + std::to_string(i)));
  return l;
}

// The count is of pieces, not bytes: a four-byte piece repeated 32 times gives 128 bytes.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Shows which unit the id limit counts: 32 of these are 128 bytes but 64 UTF-16 units and pass,
// while 33 make 66 units and fail.
constexpr std::string_view kAstral = "\xF0\x9F\x8E\x81";  // U+1F381, two UTF-16 units

// The change is applied to a fresh layout for each row, so rows cannot affect one another.
struct Case {
  const char* name;
  std::function<void(OverlayLayout&)> change;
  const char* error;  // nullptr: the layout passes
};

class ValidateLayout : public testing::TestWithParam<Case> {};

TEST_P(ValidateLayout, ReportsTheFirstBrokenRule) {
  OverlayLayout layout = layout_of(2);
  GetParam().change(layout);
  auto result = validate_layout(layout);
  if (GetParam().error == nullptr) {
    // The error after the arrow is read only when the expectation fails, that is, when there is
    // one to read.
    EXPECT_TRUE(result.has_value()) << result.error();
  } else {
    // Stops here if the layout passed, as the next line reads an error that would not exist.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, GetParam().error);
  }
}

// Turns a change to one element into a change to the layout. The callable is captured by value
// because the table outlives the temporary passed in. The layout must already have an element at
// that index.
auto first = [](auto f) { return [f](OverlayLayout& l) { f(l.elements[0]); }; };
// Rules that span elements need the later one changed, so that e0 has been seen before it.
auto second = [](auto f) { return [f](OverlayLayout& l) { f(l.elements[1]); }; };

// The keys differ, so n calls leave n options; a repeated key would not raise the count to the
// limit under test.
void set_opts(Element& e, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) e.opts.set("k" + std::to_string(i), json::Value(true));
}

// Limits are tried on both sides: 8192 passes and 8193 fails, z 1000 passes and 1001 fails. The
// NaN rows catch a range check written as "below 0 or above 1", which is false for NaN and would
// let it through. Position and size are each checked alone, so x = 1 with w = 1 passes although
// the box ends outside the canvas.
const Case kCases[] = {
    {"Valid", [](OverlayLayout&) {}, nullptr},
    {"NoElements", [](OverlayLayout& l) { l.elements.clear(); }, nullptr},
    {"Version2", [](OverlayLayout& l) { l.v = 2; }, "layout version is not 1"},
    {"VersionBeforeCanvas", [](OverlayLayout& l) { l.v = 0; l.canvas.w = 0; }, "layout version is not 1"},
    {"SmallestCanvas", [](OverlayLayout& l) { l.canvas = {1, 1, {}}; }, nullptr},
    {"LargestCanvas", [](OverlayLayout& l) { l.canvas = {8192, 8192, {}}; }, nullptr},
    {"ZeroWidth", [](OverlayLayout& l) { l.canvas.w = 0; }, "canvas size is out of range"},
    {"WideCanvas", [](OverlayLayout& l) { l.canvas.w = 8193; }, "canvas size is out of range"},
    {"TallCanvas", [](OverlayLayout& l) { l.canvas.h = 8193; }, "canvas size is out of range"},
    {"SixtyFourElements", [](OverlayLayout& l) { l = layout_of(64); }, nullptr},
    {"SixtyFiveElementsBeforeAnyElement",
     [](OverlayLayout& l) {
       l = layout_of(65);
       // The empty id is a second fault, which must go unreported because the count is checked
       // first.
       l.elements[0].id.clear();
     },
     "too many elements"},
    {"EmptyId", first([](Element& e) { e.id.clear(); }), "element id must be 1 to 64 characters"},
    {"Id64", first([](Element& e) { e.id = repeat("a", 64); }), nullptr},
    {"Id65", first([](Element& e) { e.id = repeat("a", 65); }), "element id must be 1 to 64 characters"},
    {"Id32Astral", first([](Element& e) { e.id = repeat(kAstral, 32); }), nullptr},
    {"Id33Astral", first([](Element& e) { e.id = repeat(kAstral, 33); }), "element id must be 1 to 64 characters"},
    {"OtherKind", first([](Element& e) { e.kind = Kind::from_name("banner"); }), nullptr},
    {"EmptyOtherKind", first([](Element& e) { e.kind = Kind::from_name(""); }),
     "element e0: kind must be 1 to 64 characters"},
    {"LongOtherKind", first([](Element& e) { e.kind = Kind::from_name(repeat("k", 65)); }),
     "element e0: kind must be 1 to 64 characters"},
    {"EdgeOfBox", first([](Element& e) { e.x = 1; e.w = 1; e.y = 0; e.h = 0; }), nullptr},
    {"NegativeX", first([](Element& e) { e.x = -0.01f; }), "element e0: x, y, w and h must each be 0 to 1"},
    {"TallH", first([](Element& e) { e.h = 1.01f; }), "element e0: x, y, w and h must each be 0 to 1"},
    {"NanW", first([](Element& e) { e.w = std::numeric_limits<float>::quiet_NaN(); }),
     "element e0: x, y, w and h must each be 0 to 1"},
    {"ZLow", first([](Element& e) { e.z = -1000; }), nullptr},
    {"ZHigh", first([](Element& e) { e.z = 1000; }), nullptr},
    {"ZTooHigh", first([](Element& e) { e.z = 1001; }), "element e0: z is out of range"},
    {"ZTooLow", first([](Element& e) { e.z = -1001; }), "element e0: z is out of range"},
    {"EmptyFont", first([](Element& e) { e.font.clear(); }), nullptr},
    {"LongFont", first([](Element& e) { e.font = repeat("f", 65); }), "element e0: font name is too long"},
    {"Size512", first([](Element& e) { e.size = 512; }), nullptr},
    {"Size512Half", first([](Element& e) { e.size = 512.5f; }), "element e0: size is out of range"},
    {"NegativeSize", first([](Element& e) { e.size = -1; }), "element e0: size is out of range"},
    {"NanSize", first([](Element& e) { e.size = std::numeric_limits<float>::quiet_NaN(); }),
     "element e0: size is out of range"},
    {"ShortColor", first([](Element& e) { e.color = "#fff"; }), "element e0: color must look like #rrggbb"},
    {"SixteenOptions", first([](Element& e) { set_opts(e, 16); }), nullptr},
    {"SeventeenOptions", first([](Element& e) { set_opts(e, 17); }), "element e0: too many options"},
    {"NullOption", first([](Element& e) { e.opts.set("side", json::Value(nullptr)); }),
     "element e0: options must be short plain values"},
    {"ArrayOption", first([](Element& e) { e.opts.set("side", json::Value(json::Array{})); }),
     "element e0: options must be short plain values"},
    {"ObjectOption", first([](Element& e) { e.opts.set("side", json::Value(json::Object{})); }),
     "element e0: options must be short plain values"},
    {"PlainOptions",
     first([](Element& e) {
       // An empty key is allowed, and a key of 32 and a text of 256 characters are the longest
       // that pass; the two rows after this one go one further and fail.
       e.opts.set("", json::Value(1.5));
       e.opts.set(repeat("k", 32), json::Value(repeat("t", 256)));
       e.opts.set("n", json::Value(-3));
     }),
     nullptr},
    {"LongOptionText", first([](Element& e) { e.opts.set("text", json::Value(repeat("t", 257))); }),
     "element e0: options must be short plain values"},
    {"LongOptionKey", first([](Element& e) { e.opts.set(repeat("k", 33), json::Value(true)); }),
     "element e0: options must be short plain values"},
    {"IdUsedTwice", second([](Element& e) { e.id = "e0"; }), "element id e0 is used twice"},
    {"FieldBeforeRepeat",
     second([](Element& e) {
       // The message names e0 but means the second element, which carries that id by now. Its bad
       // z is reported, not the repeated id.
       e.id = "e0";
       e.z = 5000;
     }),
     "element e0: z is out of range"},
    {"BoxMayLeaveCanvas", first([](Element& e) { e.x = 0.9f; e.w = 0.9f; }), nullptr},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rules, ValidateLayout, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ParseColor, ReadsSixHexDigitsOnly) {
  // Digits are read in pairs and in either case: FF is 255, aa is 170.
  EXPECT_EQ(parse_color("#FFaa00"), (Rgb{255, 170, 0}));
  EXPECT_EQ(parse_color("#000000"), (Rgb{0, 0, 0}));
  // Neither the three-digit form nor one with alpha is taken, and a space at either end is an
  // error, not trimmed.
  for (std::string_view bad : {"#fff", "ffaa00", "#ffaa0011", "#ffaa0g", "", "#", " #ffaa00", "#ffaa0 "})
    EXPECT_FALSE(parse_color(bad)) << bad;
}

TEST(SafeRelPath, AcceptsPlainRelativePaths) {
  // Dots matter only when a whole step is "." or "..": three dots, or two inside a name, are
  // ordinary names.
  for (std::string_view ok : {"pics/logo.png", "logo.png", "a/b/c", "...", "a..b/c"}) EXPECT_TRUE(safe_rel_path(ok)) << ok;
  // The longest path that passes; the next test refuses 257.
  EXPECT_TRUE(safe_rel_path(repeat("a", 256)));
}

TEST(SafeRelPath, RefusesPathsThatCouldLeaveTheFolder) {
  std::string long_path = repeat("a", 257);
  // The literal is split because a hex escape takes in as many hex digits as follow, and b is one.
  std::string c1 = "a\xC2\x85" "b";  // NEL, a C1 control
  std::string del = "a\x7F";
  // The length is given because the text would otherwise end at the zero byte, leaving the
  // acceptable path "a".
  std::string nul = std::string("a\0b", 3);
  // A doubled or trailing slash is refused for the empty step it leaves. The colon and backslash
  // cases cover drive letters and the other separator, which would mean something on Windows.
  for (std::string_view bad : {std::string_view(""), std::string_view("/abs"), std::string_view("a/../b"),
                               std::string_view("./a"), std::string_view("a//b"), std::string_view("a/"),
                               std::string_view("C:a"), std::string_view("a\\b"), std::string_view(".."),
                               std::string_view("a\tb"), std::string_view(c1), std::string_view(del),
                               std::string_view(nul), std::string_view(long_path)})
    EXPECT_FALSE(safe_rel_path(bad)) << bad;
  // Control characters end at U+009F, so accented names stay usable; refusing each byte above 0x7F
  // would be too strict.
  EXPECT_TRUE(safe_rel_path("caf\xC3\xA9"));  // U+00E9 is not a control
}

TEST(ValidateError, DebugFormQuotesTheMessage) {
  EXPECT_EQ((Error{"too many elements"}).debug(), "Error(\"too many elements\")");
  // Quotes inside the message gain a backslash, so the end of the quoted text stays clear.
  EXPECT_EQ((Error{"a \"b\""}).debug(), "Error(\"a \\\"b\\\"\")");
}

}  // namespace
}  // namespace stage_overlay::validate
