// The scene records as the page and the scene file hold them: read with the
// record engine's rules, written in the compact form with the keys in order.
#include <gtest/gtest.h>

#include <string>

#include "json/read.hpp"
#include "json/write_record.hpp"
#include "scenes/scene.hpp"

namespace {

using scenes::Scene;
using scenes::SceneList;

TEST(SceneRecord, AbsentKeysTakeTheirDefaultsAndAnyNumberReadsAsAFloat) {
  // Whole numbers and the exponent form are both accepted for a float: 1e2 reads as 100.
  const auto list = json::read<SceneList>(R"([{"id":"s","items":[{"id":"i","kind":"text","x":1,"y":-2,"rot":1e2}]}])");
  ASSERT_TRUE(list) << list.error().message;
  const scenes::Item& item = (*list)[0].items[0];
  EXPECT_EQ((*list)[0].name, "");
  EXPECT_EQ(item.x, 1.0);
  EXPECT_EQ(item.y, -2.0);
  EXPECT_EQ(item.rot, 100.0);
  // Width and height default to 1, the full output, so an item that gives no size covers the frame
  // and does not vanish.
  EXPECT_EQ(item.w, 1.0);
  EXPECT_EQ(item.h, 1.0);
  EXPECT_FALSE(item.hidden);
  EXPECT_FALSE(item.locked);
  EXPECT_TRUE(item.props.empty());
}

TEST(SceneRecord, RefusesWhatWouldMakeTheListUnsure) {
  struct Case {
    const char* what;
    const char* text;
  };
  // Each text has one flaw and is otherwise well formed, so a refusal can be put down to that
  // flaw. A bad item refuses the whole list; it is not skipped.
  const Case cases[] = {
      {"a scene without id", R"([{"name":"a"}])"},
      {"an item without kind", R"([{"id":"s","items":[{"id":"i"}]}])"},
      {"an item without id", R"([{"id":"s","items":[{"kind":"text"}]}])"},
      {"a repeated scene key", R"([{"id":"s","name":"a","name":"b"}])"},
      {"a repeated item key", R"([{"id":"s","items":[{"id":"i","kind":"text","x":1,"x":2}]}])"},
      {"a string for a number", R"([{"id":"s","items":[{"id":"i","kind":"text","w":"1"}]}])"},
      {"a number for a flag", R"([{"id":"s","items":[{"id":"i","kind":"text","hidden":0}]}])"},
      {"props not an object", R"([{"id":"s","items":[{"id":"i","kind":"text","props":[]}]}])"},
      {"a scene as an array", R"([["s","n",[]]])"},
      {"something after the list", R"([] [])"},
  };
  for (const Case& c : cases) EXPECT_FALSE(json::read<SceneList>(c.text)) << c.what;
}

TEST(SceneRecord, KeepsUnknownKeysInTheOrderReadAndWritesThemAfterTheKnownOnes) {
  // The unknown keys stand before, between and after the known ones, on the scene and on the item,
  // so both levels have to collect them.
  const auto list = json::read<SceneList>(
      R"([{"zeta":1,"id":"s","alpha":{"b":1,"a":2},"items":[{"mode":"x","id":"i","kind":"text","props":{"z":1,"a":2},"locked":true}],"name":"N"}])");
  ASSERT_TRUE(list) << list.error().message;
  // Known keys move to their fixed order and absent numbers are written with their defaults.
  // Inside props and unknown objects the order read is kept, as in "z" before "a".
  EXPECT_EQ(json::write(*list),
            R"([{"id":"s","name":"N","items":[{"id":"i","kind":"text","x":0.0,"y":0.0,"w":1.0,"h":1.0,"rot":0.0,)"
            R"("hidden":false,"locked":true,"props":{"z":1,"a":2},"mode":"x"}],"zeta":1,"alpha":{"b":1,"a":2}}])");
}

TEST(SceneRecord, WritesHiddenAlwaysLockedOnlyWhenTrueAndFloatsInShortestForm) {
  Scene scene{.id = "s", .name = "Ünïcode", .items = {{.id = "i", .kind = "camera", .x = 0.1, .y = 1.0 / 3,
                                                        .w = 1e-7, .h = 2, .rot = -45.5, .hidden = false}}};
  const std::string text = json::write(SceneList{scene});
  // Sixteen digits are the shortest text that reads back as the same double as 1.0 / 3, and a
  // whole number keeps ".0". The exact comparison after reading back rests on this.
  EXPECT_EQ(text, R"([{"id":"s","name":"Ünïcode","items":[{"id":"i","kind":"camera","x":0.1,"y":0.3333333333333333,)"
                  R"("w":1e-7,"h":2.0,"rot":-45.5,"hidden":false,"props":{}}]}])");
  const auto back = json::read<SceneList>(text);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, SceneList{scene});
}

}  // namespace
