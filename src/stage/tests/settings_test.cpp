// Merging settings patches and the validity rules of a settings document.
#include "stage/settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "parsed.hpp"
#include "stage/stage.hpp"

namespace stage {
namespace {

using stage_test::parse;

// The target comes in by value, so the merge writes into a copy. The same base document can start
// case after case without one patch leaking into the next.
json::Value merged(json::Value target, std::string_view patch) {
  merge(target, parse(patch));
  return target;
}

// The default document with `patch` merged over it.
json::Value with(std::string_view patch) { return merged(default_settings(), patch); }

TEST(Merge, ChangesOnlyWhatThePatchNamesAndKeepsKeyPositions) {
  // The key "z" stands behind "monitor" on purpose of the comparison: if a merged section were
  // removed and added again, it would land after "z" and the text would differ.
  const json::Value base = parse(R"({"a":1,"monitor":{"nickname":{"show":true,"text":"","style":"3d"},"x":2},"z":3})");
  struct Case {
    const char* patch;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"monitor":{"nickname":{"text":"hi"}}})",
       R"({"a":1,"monitor":{"nickname":{"show":true,"text":"hi","style":"3d"},"x":2},"z":3})"},
      // A key the target lacks goes after the existing ones, whatever its kind.
      {R"({"gifts":{"streamFrom":1000}})",
       R"({"a":1,"monitor":{"nickname":{"show":true,"text":"","style":"3d"},"x":2},"z":3,"gifts":{"streamFrom":1000}})"},
      // Null is stored, never a removal.
      {R"({"monitor":null})", R"({"a":1,"monitor":null,"z":3})"},
      {R"({"z":[1,2]})", R"({"a":1,"monitor":{"nickname":{"show":true,"text":"","style":"3d"},"x":2},"z":[1,2]})"},
      // A patch that is not an object replaces the whole document.
      {R"([1])", R"([1])"},
      {R"(7)", R"(7)"},
  };
  // Comparing text rather than values makes the order of the keys part of the expectation.
  for (const Case& c : cases) EXPECT_EQ(json::to_text(merged(base, c.patch)), c.expected) << c.patch;
}

TEST(Merge, ArraysAreReplacedWholeAndNumberKindsKept) {
  // Objects are merged key by key but lists are not: the patch with an empty "elements" drops 1, 2
  // and 3, while "canvas" beside it stays. The 1.0 must not come back as 1, since the validity
  // rules tell the two kinds apart.
  const json::Value base = parse(R"({"layout":{"canvas":{"w":1920},"elements":[1,2,3]}})");
  EXPECT_EQ(json::to_text(merged(base, R"({"layout":{"elements":[]}})")), R"({"layout":{"canvas":{"w":1920},"elements":[]}})");
  EXPECT_EQ(json::to_text(merged(base, R"({"layout":{"canvas":{"w":1.0}}})")),
            R"({"layout":{"canvas":{"w":1.0},"elements":[1,2,3]}})");
}

TEST(Valid, TheDefaultDocumentPasses) { EXPECT_TRUE(valid(default_settings())); }

TEST(Valid, RulesOfTheDocument) {
  const std::string text40(40, 'a');
  std::string wide40;  // 40 characters of 3 bytes each
  // The 120 bytes of this text must pass and one more letter must fail, so the limit on the
  // nickname has to count characters. A count of bytes would refuse both.
  for (int i = 0; i < 40; ++i) wide40 += "\u20ac";
  struct Case {
    std::string patch;
    bool ok;
  };
  // Each patch goes over the default document, which passes by itself, so a refusal is down to the
  // patch. Limits are tried on both sides: a size of 0.25 or 4 passes, 0.24 or 4.01 does not. The
  // size may be 4 or 4.0, but "v" must be the integer 1. A null in a patch is stored by the merge,
  // so those cases test a key that is present and null, not a missing one.
  const Case cases[] = {
      {R"({"v":1})", true},
      {R"({"v":1.0})", false},
      {R"({"v":"1"})", false},
      {R"({"v":2})", false},
      {R"({"monitor":{"display":"HDMI-1"}})", true},
      {R"({"monitor":{"display":3}})", false},
      {R"({"monitor":null})", false},
      {R"({"monitor":{"fullscreen":null}})", false},
      {R"({"monitor":{"background":{"kind":"ai","id":""}}})", true},
      {R"({"monitor":{"background":{"kind":"Loop","id":""}}})", false},
      {R"({"monitor":{"background":{"kind":"loop","id":"a-b_9"}}})", true},
      {R"({"monitor":{"background":{"kind":"loop","id":")" + std::string(65, 'a') + R"("}}})", false},
      {R"({"monitor":{"background":{"kind":"loop","id":"a b"}}})", false},
      {R"({"monitor":{"nickname":{"text":")" + text40 + R"("}}})", true},
      {R"({"monitor":{"nickname":{"text":")" + text40 + R"(a"}}})", false},
      {R"({"monitor":{"nickname":{"text":")" + wide40 + R"("}}})", true},
      {R"({"monitor":{"nickname":{"text":")" + wide40 + R"(a"}}})", false},
      {R"({"monitor":{"nickname":{"style":"flat"}}})", true},
      {R"({"monitor":{"nickname":{"style":"round"}}})", false},
      {R"({"monitor":{"nickname":{"shield":""}}})", true},
      {R"({"monitor":{"nickname":{"shield":"my_Shield9"}}})", true},
      {R"({"monitor":{"nickname":{"shield":"a.b"}}})", false},
      {R"({"monitor":{"nickname":{"shield":null}}})", false},
      {R"({"monitor":{"nickname":{"size":0.25}}})", true},
      {R"({"monitor":{"nickname":{"size":4}}})", true},
      {R"({"monitor":{"nickname":{"size":4.0}}})", true},
      {R"({"monitor":{"nickname":{"size":0.24}}})", false},
      {R"({"monitor":{"nickname":{"size":4.01}}})", false},
      {R"({"monitor":{"nickname":{"size":"1"}}})", false},
      {R"({"monitor":{"battleStyle":"Classic"}})", false},
      {R"({"monitor":{"battleStyle":"classic"}})", true},
      {R"({"monitor":{"battleStyle":null}})", false},
      {R"({"monitor":{"nicknameInBattle":true}})", true},
      {R"({"monitor":{"nicknameInBattle":null}})", false},
      {R"({"camera":{"layout":null}})", false},
      {R"({"camera":{"enabled":"yes"}})", false},
      // Keys the rules do not name are not examined.
      {R"({"themes":{"anything":[null]},"monitor":{"extra":1}})", true},
  };
  for (const Case& c : cases) EXPECT_EQ(valid(with(c.patch)), c.ok) << c.patch;
}

TEST(Valid, AnAbsentDisplayOrBattleStyleCounts) {
  json::Value document = default_settings();
  // A reference into the document, so the assignment below changes the document itself. A patch
  // could not do this, because merging a null stores it and removes nothing.
  json::Object& monitor = *document.if_object()->find("monitor")->if_object();
  json::Object trimmed;
  for (const json::Member& m : monitor)
    if (m.key != "display" && m.key != "battleStyle") trimmed.set(m.key, m.value);
  // Assigned after the loop has ended, because the loop walks the very object that is replaced
  // here.
  monitor = trimmed;
  EXPECT_TRUE(valid(document));
}

TEST(LayoutOk, CanvasKindsAndElementCount) {
  // The width is passed as text so that its spelling reaches the parser: "1920" and "1920.0"
  // become different kinds of number, and the second is refused.
  const auto layout = [](const std::string& w, std::size_t elements) {
    std::string list;
    for (std::size_t i = 0; i < elements; ++i) list += (i ? ",{}" : "{}");
    return parse(R"({"canvas":{"w":)" + w + R"(,"h":1080},"elements":[)" + list + "]}");
  };
  // The most elements a layout may hold is 64, and the next line shows 65 refused.
  EXPECT_TRUE(layout_ok(layout("1920", 64)));
  EXPECT_FALSE(layout_ok(layout("1920", 65)));
  EXPECT_FALSE(layout_ok(layout("1920.0", 0)));
  EXPECT_FALSE(layout_ok(layout("-1", 0)));
  // A canvas without the "elements" key is no layout, even with both of its sizes given.
  EXPECT_FALSE(layout_ok(parse(R"({"canvas":{"w":1,"h":1}})")));
  EXPECT_FALSE(layout_ok(parse("null")));
}

TEST(Valid, TheSizeLimitIsMeasuredOnTheCompactText) {
  // Pad with an unexamined key until the compact text has the wanted size;
  // a pretty text of the same document is much longer and does not matter.
  const auto of_size = [](std::size_t bytes) {
    // The key goes in with an empty text first, so its name, quotes and comma are already part of
    // the measured base. After that one 'x' adds one byte: a base of 1000 and a wanted size of
    // 1010 take ten of them.
    json::Value document = with(R"({"pad":""})");
    // The wanted size must not be below this base, or the unsigned subtraction that follows wraps
    // around to a huge count.
    const std::size_t base = json::to_text(document).size();
    *document.if_object()->find("pad")->if_string() = std::string(bytes - base, 'x');
    // Checks the padding itself, so that the results at the limit and one byte above it really
    // speak of those sizes.
    EXPECT_EQ(json::to_text(document).size(), bytes);
    return document;
  };
  EXPECT_TRUE(valid(of_size(kMaxDocumentBytes)));
  EXPECT_FALSE(valid(of_size(kMaxDocumentBytes + 1)));
}

}  // namespace
}  // namespace stage
