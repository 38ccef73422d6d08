/*
 * Checks that elements, layouts and whole settings documents survive reading and writing, and that
 * faulty ones fail with exact messages. A record can be read straight from JSON text or from a
 * parsed value tree, and from_text and from_tree send the same element down these two roads. The
 * helpers build variants by replacing or removing one part of a valid text. Keys that a record
 * does not know go into its extra map, and the tests follow their order and values through to the
 * written text. The expected error positions depend on the exact bytes of the sample element and
 * of the embedded default document.
 */
#include "stage_overlay/documents.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::model {
namespace {

// A valid element with every key, for tests that change one part of it.
constexpr std::string_view kElement =
    R"({"id":"score","kind":"score","x":0.2,"y":0.04,"w":0.6,"h":0.09,"z":10,"visible":true,)"
    R"("font":"Bebas Neue","size":0,"color":"#ffffff","opts":{}})";

// Where the value of `key` ends (values here hold no nested objects).
std::size_t value_end(const std::string& text, std::size_t start) {
  // A value in braces ends behind the first }, another value at the next comma or }. A string
  // holding one of these characters would be cut short, so the values in kElement must do without
  // them.
  return text[start] == '{' ? text.find('}', start) + 1 : text.find_first_of(",}", start);
}

std::string with(std::string_view key, std::string_view json_value) {
  std::string text(kElement);
  // The 3 covers the two quotes and the colon around the key, which has to be one of kElement's.
  // The new value goes in as it is, so a row can put in a value of the wrong type.
  std::size_t start = text.find("\"" + std::string(key) + "\":") + key.size() + 3;
  text.replace(start, value_end(text, start) - start, json_value);
  return text;
}

std::string without(std::string_view key) {
  std::string text(kElement);
  std::size_t at = text.find("\"" + std::string(key) + "\":");
  std::size_t end = value_end(text, at + key.size() + 3);
  // One comma has to go with the member, or the rest would not be JSON: the one after it, or the
  // one before it when the member is the last, as opts is.
  if (text[end] == ',') ++end;
  else if (text[at - 1] == ',') --at;
  text.erase(at, end - at);
  return text;
}

// The studio's value tree of `text` (document order).
json::Value tree(std::string_view text, json::ParseOptions options = {}) {
  auto value = json::parse(text, options);
  // ASSERT macros need a function that returns void, so a parse failure is recorded here without
  // ending the test, which goes on with a default value.
  if (!value) {
    ADD_FAILURE() << "bad test JSON: " << value.error().message << "\n" << text;
    return {};
  }
  return std::move(*value);
}

// Straight from text the reader knows where it is, so its messages end in a line and a column.
std::expected<Element, json::Error> from_text(std::string_view text) { return json::read<Element>(text); }

// By way of a tree built with the default options. Such a tree has no text positions, so the same
// fault gives a shorter message.
std::expected<Element, json::Error> from_tree(std::string_view text) { return json::read<Element>(tree(text)); }

// The order is part of the result, because several tests are about the place an unknown key keeps.
std::vector<std::string> keys_of(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& member : map) keys.push_back(member.key);
  return keys;
}

// The byte count pins the embedded text. An edit of the document changes it and may also move the
// lines and columns that kSettingsCases expects.
TEST(DefaultDocument, IsTheEmbeddedFile) {
  EXPECT_EQ(default_document().size(), 2723u);
  EXPECT_TRUE(default_document().starts_with("{\n  \"v\": 1,\n"));
}

TEST(DefaultDocument, ReadsWithTheDocumentedValues) {
  StageSettings s = default_settings();
  EXPECT_EQ(s.v, 1u);
  EXPECT_EQ(s.monitor.display, std::nullopt);
  EXPECT_FALSE(s.monitor.fullscreen);
  EXPECT_EQ(s.monitor.background, (Background{BackgroundKind::None, "", {}}));
  EXPECT_FALSE(s.monitor.mirror);
  EXPECT_EQ(s.monitor.nickname, (Nickname{true, "", NicknameStyle::ThreeD, false, {}}));
  EXPECT_TRUE(s.monitor.battle);
  // The renderer's key, kept as it came.
  EXPECT_EQ(json::to_text(json::Value(s.monitor.extra)), R"({"battleStyle":"3d"})");
  EXPECT_FALSE(s.camera.enabled);
  EXPECT_TRUE(s.extra.empty());

  struct Row {
    const char* id;
    Kind kind;
    float x, y, w, h;
    int z;
    const char* font;
  };
  // Rows stand in the order of the document, which reading must keep. The floats are compared
  // exactly, so the literal and the decimal in the document must give the same 32-bit value.
  const Row monitor[] = {{"score", Kind::Score, 0.2f, 0.04f, 0.6f, 0.09f, 10, "Bebas Neue"},
                         {"timer", Kind::Timer, 0.44f, 0.145f, 0.12f, 0.07f, 11, "Bebas Neue"},
                         {"mvps-left", Kind::Mvps, 0.03f, 0.68f, 0.22f, 0.17f, 12, "ZQ Pro"},
                         {"mvps-right", Kind::Mvps, 0.75f, 0.68f, 0.22f, 0.17f, 12, "ZQ Pro"},
                         {"gifts", Kind::Gifts, 0.3f, 0.86f, 0.4f, 0.09f, 13, "ZQ Pro"},
                         {"big-gift", Kind::BigGift, 0.32f, 0.3f, 0.36f, 0.44f, 20, "ZQ Pro"}};
  const Row camera[] = {{"score", Kind::Score, 0.04f, 0.05f, 0.92f, 0.05f, 10, "Bebas Neue"},
                        {"timer", Kind::Timer, 0.39f, 0.108f, 0.22f, 0.04f, 11, "Bebas Neue"},
                        {"mvps-left", Kind::Mvps, 0.04f, 0.16f, 0.4f, 0.14f, 12, "ZQ Pro"},
                        {"mvps-right", Kind::Mvps, 0.56f, 0.16f, 0.4f, 0.14f, 12, "ZQ Pro"},
                        {"gifts", Kind::Gifts, 0.08f, 0.8f, 0.84f, 0.055f, 13, "ZQ Pro"},
                        {"big-gift", Kind::BigGift, 0.14f, 0.36f, 0.72f, 0.25f, 20, "ZQ Pro"}};
  auto check = [](const OverlayLayout& layout, std::uint32_t w, std::uint32_t h, std::span<const Row> rows) {
    EXPECT_EQ(layout.v, 1u);
    EXPECT_EQ(layout.canvas.w, w);
    EXPECT_EQ(layout.canvas.h, h);
    // A failed ASSERT leaves this lambda and nothing more, so the other layout is still checked.
    // It also keeps the loop below from indexing past the shorter list.
    ASSERT_EQ(layout.elements.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Element& e = layout.elements[i];
      SCOPED_TRACE(rows[i].id);
      EXPECT_EQ(e.id, rows[i].id);
      EXPECT_EQ(e.kind, rows[i].kind);
      EXPECT_EQ(e.x, rows[i].x);
      EXPECT_EQ(e.y, rows[i].y);
      EXPECT_EQ(e.w, rows[i].w);
      EXPECT_EQ(e.h, rows[i].h);
      EXPECT_EQ(e.z, rows[i].z);
      EXPECT_EQ(e.font, rows[i].font);
      EXPECT_TRUE(e.visible);
      EXPECT_EQ(e.size, 0.0f);
      EXPECT_EQ(e.color, "#ffffff");
      EXPECT_TRUE(e.extra.empty());
      // The two mvps boxes share a kind and are told apart by their side option; for the other
      // elements opts has to be empty.
      std::string_view side = e.id == "mvps-left" ? "left" : e.id == "mvps-right" ? "right" : "";
      if (side.empty()) {
        EXPECT_TRUE(e.opts.empty());
      } else {
        ASSERT_EQ(e.opts.size(), 1u);
        EXPECT_EQ(e.opts[0].key, "side");
        EXPECT_EQ(e.opts[0].value, json::Value(side));
      }
    }
    // Reading does not judge a layout's version, as the test with version 2 further down shows, so
    // the default layouts go through the validator as well.
    EXPECT_TRUE(validate::validate_layout(layout));
  };
  check(s.monitor.layout, 1920, 1080, monitor);
  check(s.camera.layout, 1080, 1920, camera);
}

TEST(DefaultDocument, ReadsBackEqualToItself) {
  StageSettings s = default_settings();
  // Three round trips follow: the settings from text again, the layouts by way of a value, and the
  // elements by way of their written text. Together they test both writers against both reading
  // roads.
  EXPECT_EQ(*read_settings(default_document()), s);
  for (const OverlayLayout* layout : {&s.monitor.layout, &s.camera.layout}) {
    auto again = json::read<OverlayLayout>(layout_value(*layout));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, *layout);
    for (const Element& e : layout->elements) EXPECT_EQ(*from_text(element_text(e)), e);
  }
  // Pins the written form: own keys in a fixed order, no spaces, floats with a decimal part, so
  // that size is 0.0, and the integer z without one.
  EXPECT_EQ(element_text(s.monitor.layout.elements[2]),
            R"({"id":"mvps-left","kind":"mvps","x":0.03,"y":0.68,"w":0.22,"h":0.17,"z":12,"visible":true,)"
            R"("font":"ZQ Pro","size":0.0,"color":"#ffffff","opts":{"side":"left"}})");
}

// Element reading: the same table on both reading roads, which differ only where
// an integer kind is concerned and in the position a text error carries.
struct ElementCase {
  const char* name;
  std::string text;
  const char* text_error;  // nullptr: reads
  const char* tree_error;
};

class ElementReading : public testing::TestWithParam<ElementCase> {};

// The two roads are judged separately, since a row may fail on one and read on the other: a kind
// of 3 is refused in text and accepted in a tree.
TEST_P(ElementReading, FollowsTheRules) {
  const ElementCase& c = GetParam();
  auto text = from_text(c.text);
  auto tree = from_tree(c.text);
  if (c.text_error) {
    // Calling error() is allowed only on a result that failed, so the test must stop here if the
    // text was read after all.
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message, c.text_error);
  } else {
    EXPECT_TRUE(text) << text.error().message;
  }
  if (c.tree_error) {
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().message, c.tree_error);
  } else {
    EXPECT_TRUE(tree) << tree.error().message;
  }
}

// The unchanged element is 142 bytes long. A missing key is noticed at the closing brace: without
// opts and its comma 10 bytes go, hence column 132. A wrong scalar is reported at its last byte,
// so the 1.5 in columns 68 to 70 gives 70. An array in place of opts is refused before it is read,
// one column ahead of its bracket, while a kind is read whole first: ["score"] starts at 22 and
// the error stands at 30. A change to kElement moves these numbers.
const ElementCase kElementCases[] = {
    {"Valid", std::string(kElement), nullptr, nullptr},
    {"NoOpts", without("opts"), "missing field `opts` at line 1 column 132", "missing field `opts`"},
    {"NoIdReportsFirstInKeyOrder", without("id"), "missing field `id` at line 1 column 129", "missing field `id`"},
    {"OptsArray", with("opts", "[]"), "invalid type: sequence, expected a map at line 1 column 139",
     "invalid type: sequence, expected a map"},
    {"OptsNull", with("opts", "null"), "invalid type: null, expected a map at line 1 column 143",
     "invalid type: null, expected a map"},
    {"FractionalZ", with("z", "1.5"), "invalid type: floating point `1.5`, expected i32 at line 1 column 70",
     "invalid type: floating point `1.5`, expected i32"},
    {"ZBeyondI32", with("z", "2147483648"), "invalid value: integer `2147483648`, expected i32 at line 1 column 77",
     "invalid value: integer `2147483648`, expected i32"},
    {"IntegerSize", with("size", "12"), nullptr, nullptr},
    {"StringX", with("x", "\"0.2\""), "invalid type: string \"0.2\", expected f32 at line 1 column 38",
     "invalid type: string \"0.2\", expected f32"},
    {"NullFont", with("font", "null"), "invalid type: null, expected a string at line 1 column 96",
     "invalid type: null, expected a string"},
    {"KindNumber", with("kind", "3"), "data did not match any variant of untagged enum Kind at line 1 column 22",
     nullptr},
    {"KindNumberNine", with("kind", "9"), "data did not match any variant of untagged enum Kind at line 1 column 22",
     "data did not match any variant of untagged enum Kind"},
    {"KindFloat", with("kind", "3.0"),
     "data did not match any variant of untagged enum Kind at line 1 column 24",
     "data did not match any variant of untagged enum Kind"},
    {"KindNegative", with("kind", "-1"),
     "data did not match any variant of untagged enum Kind at line 1 column 23",
     "data did not match any variant of untagged enum Kind"},
    {"KindBool", with("kind", "true"),
     "data did not match any variant of untagged enum Kind at line 1 column 25",
     "data did not match any variant of untagged enum Kind"},
    {"KindNull", with("kind", "null"),
     "data did not match any variant of untagged enum Kind at line 1 column 25",
     "data did not match any variant of untagged enum Kind"},
    {"KindArray", with("kind", "[\"score\"]"),
     "data did not match any variant of untagged enum Kind at line 1 column 30",
     "data did not match any variant of untagged enum Kind"},
    {"KindUnitObject", with("kind", R"({"timer":null})"), nullptr, nullptr},
    {"KindObjectWithData", with("kind", R"({"timer":1})"),
     "data did not match any variant of untagged enum Kind at line 1 column 32",
     "data did not match any variant of untagged enum Kind"},
    {"KindUnknownUnitObject", with("kind", R"({"banner":null})"),
     "data did not match any variant of untagged enum Kind at line 1 column 36",
     "data did not match any variant of untagged enum Kind"},
    {"KindTwoKeys", with("kind", R"({"timer":null,"score":null})"),
     "data did not match any variant of untagged enum Kind at line 1 column 48",
     "data did not match any variant of untagged enum Kind"},
    // A parsed tree has already settled the repeat (the last value wins).
    {"RepeatedKey", std::string(kElement).insert(1, R"("id":"x",)"), "duplicate field `id` at line 1 column 14",
     nullptr},
    {"Array", "[]", "invalid type: sequence, expected struct Element at line 1 column 0",
     "invalid type: sequence, expected struct Element"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ElementReading, testing::ValuesIn(kElementCases),
                         [](const testing::TestParamInfo<ElementCase>& info) { return info.param.name; });

// A plain string that is no known kind is kept under its own name. In the object form the name
// must be a known one and its value null, as the failing rows of the table above show.
TEST(KindReading, NamesOtherTextsAndIntegersOnTrees) {
  struct Case {
    std::string value;
    Kind kind;
  };
  const Case cases[] = {{R"("score")", Kind::Score},
                        {R"("nowPlaying")", Kind::NowPlaying},
                        {R"("banner")", Kind::from_name("banner")},
                        {R"("Score")", Kind::from_name("Score")},
                        {R"("")", Kind::from_name("")},
                        {R"({"bigGift":null})", Kind::BigGift}};
  for (const Case& c : cases) {
    auto e = from_text(with("kind", c.value));
    ASSERT_TRUE(e) << c.value;
    EXPECT_EQ(e->kind, c.kind) << c.value;
    EXPECT_EQ(from_tree(with("kind", c.value))->kind, c.kind) << c.value;
  }
  // On a tree an integer is an index into kNames, and reading must work up to the end of the list.
  // Reordering kNames would therefore change what such trees mean.
  for (std::size_t i = 0; i < Kind::kNames.size(); ++i) {
    auto e = from_tree(with("kind", std::to_string(i)));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind.name(), Kind::kNames[i]);
  }
  EXPECT_TRUE(from_tree(with("kind", "3"))->kind == Kind::Mvps);
  // The number itself is not kept: 3 is written back as the name mvps.
  std::string mvps = element_text(*from_tree(with("kind", "3")));
  EXPECT_NE(mvps.find(R"("kind":"mvps")"), std::string::npos) << mvps;
}

TEST(ElementWriting, KeepsOtherKindsAndExtraKeys) {
  // The text is already in the writer's form, so it can be compared byte for byte after the round
  // trip; an x of 1 instead of 1.0 would come back different. The key called extra is an unknown
  // key like note and must not be confused with the record's map of that name.
  std::string text(R"({"id":"b","kind":"banner","x":1.0,"y":0.1,"w":0.333,"h":1e-7,"z":-3,"visible":false,)"
                   R"("font":"","size":12.5,"color":"#FFaa00","opts":{"b":1,"a":[true]},"note":"n","extra":{"k":null}})");
  auto e = from_text(text);
  ASSERT_TRUE(e) << e.error().message;
  EXPECT_TRUE(e->kind.is_other());
  EXPECT_EQ(e->kind.name(), "banner");
  EXPECT_EQ(keys_of(e->extra), (std::vector<std::string>{"note", "extra"}));
  EXPECT_EQ(element_text(*e), text);
  EXPECT_EQ(element_text(*from_text(element_text(*e))), text);
}

// Widened to 64 bits, the float 0.1 would print as 0.10000000149011612. The writer takes the
// shortest text that gives the same 32 bits back, which for 1/3 is 0.33333334.
TEST(ElementWriting, FloatsTakeTheirShortest32BitForm) {
  Element e = *from_text(with("x", "0.1"));
  e.y = 1;
  e.w = 1.0f / 3;
  e.size = 12;
  std::string text = element_text(e);
  EXPECT_NE(text.find(R"("x":0.1,"y":1.0,"w":0.33333334,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("size":12.0,)"), std::string::npos) << text;
}

TEST(UnknownKeys, RepeatKeepsItsFirstPlaceAndLastValue) {
  // Position 1 is just behind the opening brace, so these keys come before the element's own. b is
  // met first and stays ahead of a, but the later 3 replaces its 1.
  auto e = from_text(std::string(kElement).insert(1, R"("b":1,"a":2,"b":3,)"));
  ASSERT_TRUE(e) << e.error().message;
  EXPECT_EQ(keys_of(e->extra), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(*e->extra.find("b"), json::Value(3));
}

TEST(UnknownKeys, ATreeKeepingRepeatsStillRefusesARepeatedOwnKey) {
  // With DuplicateKeys::Keep both z members reach the reader, which refuses the second. Under the
  // default options the tree has already merged them and the reader meets a single z.
  auto e = json::read<Element>(
      tree(std::string(kElement).insert(1, R"("z":1,)"), {json::KeyOrder::Document, json::DuplicateKeys::Keep}));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message, "duplicate field `z`");
}

// The renderer reads trees whose objects hold each key once in ascending byte
// order; a record's opts and extra then come out in that order too.
TEST(ReadingRoads, RendererTreesOrderOptsAndExtraByKey) {
  // Keys out of byte order are planted at four places: the layout, its canvas, the element's extra
  // and its opts. A road that sorted just the outer object would fail at one of the inner ones.
  const std::string text = R"({"v":1,"zeta":1,"canvas":{"w":8,"h":8,"q":0,"b":0},"elements":[)" +
                           with("opts", R"({"side":"left","align":"c","text":"x"})").insert(1, R"("z2":0,"note":0,)") +
                           R"(],"theme":"neon","alpha":0})";
  auto studio = json::read<OverlayLayout>(tree(text));
  auto renderer = json::read<OverlayLayout>(tree(text, json::kSortedTree));
  // kTreeRoad makes a read from text give what a sorted tree gives, without a tree being built
  // first. The comparison at the end checks this for the whole layout.
  auto renderer_text = json::read<OverlayLayout>(text, json::kTreeRoad);
  ASSERT_TRUE(studio && renderer && renderer_text);
  EXPECT_EQ(keys_of(studio->extra), (std::vector<std::string>{"zeta", "theme", "alpha"}));
  EXPECT_EQ(keys_of(renderer->extra), (std::vector<std::string>{"alpha", "theme", "zeta"}));
  EXPECT_EQ(keys_of(studio->canvas.extra), (std::vector<std::string>{"q", "b"}));
  EXPECT_EQ(keys_of(renderer->canvas.extra), (std::vector<std::string>{"b", "q"}));
  const Element& s = studio->elements[0];
  const Element& r = renderer->elements[0];
  EXPECT_EQ(keys_of(s.opts), (std::vector<std::string>{"side", "align", "text"}));
  EXPECT_EQ(keys_of(r.opts), (std::vector<std::string>{"align", "side", "text"}));
  EXPECT_EQ(keys_of(s.extra), (std::vector<std::string>{"z2", "note"}));
  EXPECT_EQ(keys_of(r.extra), (std::vector<std::string>{"note", "z2"}));
  EXPECT_EQ(*renderer_text, *renderer);
}

TEST(ReadingRoads, RendererTreeKeepsTheLastOfARepeatedKey) {
  // z is 1 at the front and 10 in its usual place. The sorted tree keeps the later value, so the
  // reader sees one z and reports no duplicate.
  auto e = json::read<Element>(tree(std::string(kElement).insert(1, R"("z":1,)"), json::kSortedTree));
  ASSERT_TRUE(e) << e.error().message;
  EXPECT_EQ(e->z, 10);
}

TEST(LayoutReading, KeepsElementOrderAndAcceptsAnyVersion) {
  // 4294967295 is the largest 32-bit value and must come through unchanged. The version 2 is read
  // without complaint, and it is validate_layout that refuses it.
  const std::string text = R"({"v":2,"canvas":{"w":4294967295,"h":1},"elements":[)" + with("id", "\"b\"") + "," +
                           with("id", "\"a\"") + "]}";
  auto layout = json::read<OverlayLayout>(tree(text));
  ASSERT_TRUE(layout) << layout.error().message;
  EXPECT_EQ(layout->v, 2u);
  EXPECT_EQ(layout->canvas.w, 4294967295u);
  ASSERT_EQ(layout->elements.size(), 2u);
  // b stays ahead of a: elements keep the order of the document and are not sorted by id.
  EXPECT_EQ(layout->elements[0].id, "b");
  EXPECT_EQ(layout->elements[1].id, "a");
  EXPECT_EQ(validate::validate_layout(*layout).error().message, "layout version is not 1");

  json::Value value = layout_value(*layout);
  std::string written = json::to_text(value);
  // The source writes size as 0 and the writer as 0.0, which is the one difference after the round
  // trip. The replacement changes it in both elements.
  EXPECT_EQ(written, std::regex_replace(text, std::regex(R"("size":0)"), R"("size":0.0)"));
}

TEST(LayoutReading, RefusesCanvasSidesBeyond32Bits) {
  // 4294967296 is 2^32. Narrowed to 32 bits it would become 0, and -1 would become 4294967295, so
  // both have to be refused before the conversion.
  auto layout = json::read<OverlayLayout>(tree(R"({"v":1,"canvas":{"w":4294967296,"h":1},"elements":[]})"));
  ASSERT_FALSE(layout);
  EXPECT_EQ(layout.error().message, "invalid value: integer `4294967296`, expected u32");
  auto negative = json::read<Canvas>(tree(R"({"w":-1,"h":1})"));
  EXPECT_EQ(negative.error().message, "invalid value: integer `-1`, expected u32");
}

TEST(LayoutReading, NeedsEveryOwnKey) {
  EXPECT_EQ(json::read<OverlayLayout>(tree(R"({"v":1,"canvas":{"w":1,"h":1}})")).error().message,
            "missing field `elements`");
  // Both h and v are missing here. The canvas is finished before the layout around it, so its
  // missing h is the error that comes out.
  EXPECT_EQ(json::read<OverlayLayout>(tree(R"({"elements":[],"canvas":{"w":1}})")).error().message,
            "missing field `h`");
  EXPECT_EQ(json::read<OverlayLayout>(tree(R"({"elements":[],"canvas":{"w":1,"h":1}})")).error().message,
            "missing field `v`");
  EXPECT_EQ(json::read<OverlayLayout>(tree(R"({"v":1,"canvas":[1,1],"elements":[]})")).error().message,
            "invalid type: sequence, expected struct Canvas");
}

TEST(CameraReading, NeedsBothKeysAndKeepsOthers) {
  auto camera = json::read<Camera>(tree(R"({"enabled":true,"layout":{"v":1,"canvas":{"w":1,"h":1},)"
                                                R"("elements":[]},"x":[1]})"));
  ASSERT_TRUE(camera) << camera.error().message;
  EXPECT_TRUE(camera->enabled);
  // The key x belongs to no field of the camera, so it is kept in extra instead of being refused.
  EXPECT_EQ(keys_of(camera->extra), std::vector<std::string>{"x"});
  EXPECT_EQ(json::read<Camera>(tree(R"({"enabled":true})")).error().message, "missing field `layout`");
  // A record is read from an object; an array that lists its values by position is refused.
  EXPECT_EQ(json::read<Camera>(tree("[true]")).error().message, "invalid type: sequence, expected struct Camera");
}

// Whole documents from text: each record's required keys, enumerations and
// the display key.
std::string settings_with(std::string_view from, std::string_view to) {
  std::string text(default_document());
  // The searched text must match the document byte for byte, spaces included, and the first match
  // is the one replaced. Without a match the check below records a failure and replace throws
  // std::out_of_range.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct SettingsCase {
  const char* name;
  std::string text;
  // nullptr means that the text has to read; otherwise this is the whole message with its
  // position.
  const char* error;
};

class SettingsReading : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsReading, ReportsTheFirstFault) {
  auto s = read_settings(GetParam().text);
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(s) << s.error().message;
  } else {
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, GetParam().error);
  }
}

const SettingsCase kSettingsCases[] = {
    {"Default", std::string(default_document()), nullptr},
    {"DisplayText", settings_with(R"("display": null)", R"("display": "HDMI-1#2")"), nullptr},
    {"DisplayAbsent", settings_with(R"("display": null,)", ""), nullptr},
    {"DisplayNumber", settings_with(R"("display": null)", R"("display": 5)"),
     "invalid type: integer `5`, expected a string at line 4 column 16"},
    {"NoVersion", settings_with(R"("v": 1,)", ""), "missing field `v` at line 39 column 1"},
    {"NoCamera", settings_with("\"camera\"", "\"camera2\""), "missing field `camera` at line 39 column 1"},
    {"NoFullscreen", settings_with(R"("fullscreen": false,)", ""),
     "missing field `fullscreen` at line 23 column 3"},
    {"NoBackgroundId", settings_with(R"(, "id": "")", ""), "missing field `id` at line 6 column 36"},
    {"UnknownBackground", settings_with(R"("kind": "none")", R"("kind": "sky")"),
     "unknown variant `sky`, expected one of `none`, `loop`, `world` at line 6 column 33"},
    {"BackgroundAsUnitObject", settings_with(R"("kind": "none")", R"("kind": {"loop": null})"), nullptr},
    // JSON text refuses a second entry in a keyword object as a syntax error.
    {"BackgroundWithTwoKeys", settings_with(R"("kind": "none")", R"("kind": {"loop": null, "world": null})"),
     "expected value at line 6 column 41"},
    {"UnknownStyle", settings_with(R"("style": "3d")", R"("style": "bold")"),
     "unknown variant `bold`, expected `3d` or `flat` at line 8 column 59"},
    {"NicknameAsArray", settings_with(R"({ "show": true, "text": "", "style": "3d", "glitch": false })",
                                      R"([true, "", "3d", false])"),
     "invalid type: sequence, expected struct Nickname at line 8 column 16"},
    {"NoGlitch", settings_with(R"(, "glitch": false)", ""), "missing field `glitch` at line 8 column 59"},
    {"RepeatedMonitorKey", settings_with(R"("mirror": false,)", R"("mirror": false, "mirror": true,)"),
     "duplicate field `mirror` at line 7 column 29"},
    {"TrailingText", std::string(default_document()) + "{}", "trailing characters at line 40 column 1"},
    {"NotAnObject", "[]", "invalid type: sequence, expected struct StageSettings at line 1 column 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsReading, testing::ValuesIn(kSettingsCases),
                         [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(SettingsReading, KeepsUnknownKeysAndTheOptionalDisplay) {
  auto s = read_settings(settings_with(R"("glitch": false)", R"("glitch": false, "shield": "s", "size": 2, "tilt": 1)"));
  ASSERT_TRUE(s) << s.error().message;
  // Unknown keys stay with the record they stood in: these three in the nickname, and gifts,
  // further down, at the top level.
  EXPECT_EQ(keys_of(s->monitor.nickname.extra), (std::vector<std::string>{"shield", "size", "tilt"}));
  // An absent display and a null one read alike, as no display.
  EXPECT_EQ(read_settings(settings_with(R"("display": null,)", ""))->monitor.display, std::nullopt);
  EXPECT_EQ(read_settings(settings_with(R"("display": null)", R"("display": "HDMI-1#2")"))->monitor.display,
            "HDMI-1#2");
  auto g = read_settings(settings_with(R"("v": 1,)", R"("v": 1, "gifts": {"popupFrom": 500},)"));
  ASSERT_TRUE(g) << g.error().message;
  EXPECT_EQ(keys_of(g->extra), std::vector<std::string>{"gifts"});
}

// The keys the studio's monitor does not know (the renderer's among them)
// are kept whatever their values, and written back after its own keys in the
// order they came. (A null display is written as an absent one, which reads
// the same.)
TEST(MonitorRecord, KeepsTheKeysItDoesNotKnowAndWritesThemBack) {
  const std::string layout = R"("layout":{"v":1,"canvas":{"w":1920,"h":1080},"elements":[]})";
  // This fragment and the start below leave their objects open, so that a case can add unknown
  // keys before it closes them.
  const std::string nickname = R"("nickname":{"show":true,"text":"Zed","style":"flat","glitch":false)";
  const std::string start = R"({"fullscreen":false,"background":{"kind":"none","id":""},"mirror":false,)";
  struct Case {
    std::string text;
    std::vector<std::string> monitor_keys;
  };
  // The second case has keys at both levels, the nickname's and the monitor's, and one value that
  // is itself an object. The names listed are the monitor's; the nickname's are checked through
  // the written text.
  const Case cases[] = {
      {start + nickname + R"(},"battle":true,)" + layout + R"(,"battleStyle":"3d"})", {"battleStyle"}},
      {R"({"display":"HDMI-1#2","fullscreen":true,"background":{"kind":"world","id":"city"},"mirror":true,)" +
           nickname + R"(,"shield":"flag","size":2.5,"tilt":1},"battle":false,)" + layout +
           R"(,"battleStyle":"classic","nicknameInBattle":false,"worldDirector":{"pace":[1,2]}})",
       {"battleStyle", "nicknameInBattle", "worldDirector"}},
      // Values the renderer would refuse are the renderer's business.
      {start + nickname + R"(,"shield":null,"size":"big"},"battle":true,)" + layout +
           R"(,"battleStyle":5,"nicknameInBattle":"yes"})",
       {"battleStyle", "nicknameInBattle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A sorted tree hands over unknown keys in ascending order, yet the result is compared with
    // the text's own order. That works because the rows already list them ascending, such as
    // battleStyle, nicknameInBattle, worldDirector; a new row has to do the same.
    for (const json::ParseOptions road : {json::ParseOptions{}, json::kSortedTree}) {
      auto monitor = json::read<Monitor>(tree(c.text, road));
      ASSERT_TRUE(monitor) << monitor.error().message;
      EXPECT_EQ(keys_of(monitor->extra), c.monitor_keys);
      EXPECT_EQ(json::to_text(json::to_value(*monitor)), json::to_text(tree(c.text)));
    }
    auto from_text = json::read<Monitor>(c.text);
    ASSERT_TRUE(from_text) << from_text.error().message;
    // From text the result must equal the input byte for byte. A row therefore needs the monitor's
    // own keys in the writer's order, no spaces, floats in their shortest form and no null
    // display.
    EXPECT_EQ(json::to_text(json::to_value(*from_text)), c.text);
  }
}

TEST(MonitorRecord, TheDefaultDocumentsRendererKeySurvivesAReadAndAWrite) {
  const std::string written = json::to_text(json::to_value(default_settings().monitor));
  // Unknown keys are written after the monitor's own, so this one has to be the last member before
  // the closing brace.
  EXPECT_TRUE(written.ends_with(R"(,"battleStyle":"3d"})")) << written;
}

}  // namespace
}  // namespace stage_overlay::model
