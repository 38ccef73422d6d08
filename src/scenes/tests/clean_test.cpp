// Cleaning: the limits every stored and published list keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "json/write.hpp"
#include "json/write_record.hpp"
#include "scenes/clean.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using scenes::Item;
using scenes::Scene;
using scenes::SceneList;

// Comparing ids alone shows both which scenes survived and in what order.
std::vector<std::string> ids(const SceneList& list) {
  std::vector<std::string> out;
  for (const Scene& s : list) out.push_back(s.id);
  return out;
}

// `inner` inside `levels` arrays.
json::Value nested(int levels, json::Value inner) {
  for (int i = 0; i < levels; ++i) {
    json::Array array;
    array.push_back(std::move(inner));
    inner = json::Value(std::move(array));
  }
  return inner;
}

// The least an item needs to survive cleaning: an id, here the caller's, and a known kind.
Item text_item(std::string id) { return Item{.id = std::move(id), .kind = "text"}; }

TEST(Clean, DropsScenesWithABadOrRepeatedIdAndKeepsTheFirstFifty) {
  // 64 characters is the longest id accepted, so the one with "b" added is just too long.
  const std::string id64(64, 'a');
  SceneList list = {{.id = "ok"},        {.id = "has blank"}, {.id = ""},    {.id = id64 + "b"},
                    {.id = id64},        {.id = "ok"},        {.id = "Ok"},  {.id = "sl/sh"},
                    {.id = "x-_9Z"},     {.id = "é"}};
  // "Ok" stays beside "ok" because ids are compared with case. "é" goes because its bytes are not
  // ASCII letters.
  EXPECT_EQ(ids(scenes::clean(list)), (std::vector<std::string>{"ok", id64, "Ok", "x-_9Z"}));

  SceneList many;
  // A bad scene in front shows that dropped ones use up no room: all of s0 to s49 must still fit,
  // and only s50 falls off.
  many.push_back({.id = "bad id"});
  for (int i = 0; i < 51; ++i) many.push_back({.id = fmt::format("s{}", i)});
  const SceneList cleaned = scenes::clean(many);
  ASSERT_EQ(cleaned.size(), 50u);
  EXPECT_EQ(cleaned.front().id, "s0");
  EXPECT_EQ(cleaned.back().id, "s49");
}

TEST(Clean, KeepsSixtyFourItemsCountedAfterTheDroppedOnes) {
  Scene scene{.id = "s"};
  for (int i = 0; i < 70; ++i) {
    scene.items.push_back(text_item(fmt::format("i{}", i)));
    // Seven rounds (0, 10, up to 60) add three items each that must be dropped. If those 21
    // counted towards the limit, the last item kept would come well before i63.
    if (i % 10 == 0) {
      scene.items.push_back(text_item(fmt::format("i{}", i)));              // repeated
      scene.items.push_back({.id = fmt::format("k{}", i), .kind = "Text"});  // unknown kind
      scene.items.push_back(text_item("bad id"));
    }
  }
  const std::vector<Item> kept = scenes::clean({scene})[0].items;
  ASSERT_EQ(kept.size(), 64u);
  EXPECT_EQ(kept.front().id, "i0");
  EXPECT_EQ(kept.back().id, "i63");
}

TEST(Clean, KnowsTheFifteenKinds) {
  Scene scene{.id = "s"};
  for (const std::string_view kind : scenes::kItemKinds)
    scene.items.push_back({.id = std::string(kind), .kind = std::string(kind)});
  // Kinds must match exactly: these fail on case, on an unknown word, on being empty and on a
  // trailing blank. Their id is valid, so accepting any of them would raise the count to 16.
  for (const char* kind : {"Camera", "picture", "", "camera "}) scene.items.push_back({.id = "x", .kind = kind});
  EXPECT_EQ(scenes::clean({scene})[0].items.size(), 15u);
}

TEST(Clean, CutsTheNameToEightyCharacters) {
  std::string name;
  for (int i = 0; i < 81; ++i) name += "ö";
  const SceneList cleaned = scenes::clean({{.id = "s", .name = name}});
  // Each "ö" takes two bytes, so 80 characters are 160 bytes. A cut that counted bytes would keep
  // only 40 of them.
  EXPECT_EQ(cleaned[0].name, name.substr(0, 160));
}

TEST(CleanItem, ClampsTheGeometry) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, w, h, rot;
    double want_x, want_y, want_w, want_h, want_rot;
  };
  // The first row passes the bounds on both sides. The next two show that NaN and the infinities
  // take the fallback and not a bound, and the last keeps values in range while its rotation is
  // clamped.
  const Case cases[] = {
      {-5, 3, 0, 9, 720, -1, 2, 0.01, 4, 360},
      {nan, nan, nan, nan, nan, 0, 0, 0.25, 0.25, 0},
      {inf, -inf, -inf, inf, -inf, 0, 0, 0.25, 0.25, 0},
      {0.5, -0.5, 0.3, 1, -720, 0.5, -0.5, 0.3, 1, -360},
  };
  for (const Case& c : cases) {
    const Item item = scenes::clean_item({.id = "i", .kind = "text", .x = c.x, .y = c.y, .w = c.w, .h = c.h, .rot = c.rot});
    EXPECT_EQ(item.x, c.want_x) << c.x;
    EXPECT_EQ(item.y, c.want_y) << c.y;
    EXPECT_EQ(item.w, c.want_w) << c.w;
    EXPECT_EQ(item.h, c.want_h) << c.h;
    EXPECT_EQ(item.rot, c.want_rot) << c.rot;
  }
}

TEST(CleanItem, BlanksAPathThatIsNotAnAbsolutePathOfAFile) {
  test_support::TempDir dir;
  std::ofstream(dir / "there.png") << "x";
  const std::string there = (dir / "there.png").string();
  struct Case {
    json::Value path;
    json::Value want;
  };
  // Leads to the file that exists, so only the rule about absolute paths can blank it.
  const std::string relative = std::filesystem::relative(there).string();
  const Case cases[] = {
      {json::Value(there), json::Value(there)},
      {json::Value((dir / "gone.png").string()), json::Value("")},
      {json::Value(relative), json::Value("")},
      {json::Value(dir.path().string()), json::Value("")},  // a folder
      {json::Value(7), json::Value(7)},                       // not a text: left to the widgets
  };
  for (const Case& c : cases) {
    Item item = text_item("i");
    item.props.set("path", c.path);
    item.extra.set("path", c.path);  // only the props' path is a stored file
    const Item cleaned = scenes::clean_item(item);
    // Prints the input path on failure, which tells the cases apart.
    EXPECT_EQ(*cleaned.props.find("path"), c.want) << json::to_text(c.path);
    EXPECT_EQ(*cleaned.extra.find("path"), c.path);
  }
}

TEST(CleanValue, CutsLongTextsAndDeepNesting) {
  struct Case {
    const char* what;
    json::Value value;
    std::string want;
  };
  // Both texts exceed the limit of 2048 characters. The wide one keeps 2048 signs of three bytes,
  // 6144 bytes in all, which shows that characters are counted.
  const std::string long_text(3000, 'a');
  std::string long_wide;
  for (int i = 0; i < 2050; ++i) long_wide += "€";
  // In the five nested arrays the innermost sits at depth 4 and becomes null along with its
  // content. With four, the 1 sits at depth 4 but is a scalar and stays.
  const Case cases[] = {
      {"3000 characters", json::Value(long_text), json::to_text(json::Value(long_text.substr(0, 2048)))},
      {"2050 characters of three bytes", json::Value(long_wide), json::to_text(json::Value(long_wide.substr(0, 3 * 2048)))},
      {"five nested arrays", nested(5, 1),
       "[[[[null]]]]"},
      {"four nested arrays", nested(4, 1), "[[[[1]]]]"},
      {"scalars", json::Value(json::Array{true, nullptr, -3, 0.5}), "[true,null,-3,0.5]"},
  };
  for (const Case& c : cases) {
    json::Value value = c.value;
    scenes::clean_value(value, 0);
    EXPECT_EQ(json::to_text(value), c.want) << c.what;
  }
  // Starting at depth 3 reaches the limit with two objects instead of five, and covers the object
  // branch, which the cases above leave out.
  json::Object deep;
  deep.set("a", json::Object());
  json::Value object = json::Object();
  object.if_object()->set("k", deep);
  scenes::clean_value(object, 3);  // an object at depth 3 is kept; one inside it, at depth 4, is not
  EXPECT_EQ(json::to_text(object), R"({"k":null})");
}

TEST(CleanItem, CleansUnknownKeysAfterTheKnownOnes) {
  Item item = text_item("i");
  // Five arrays around an empty one make six levels, and the cut still falls on the fifth.
  item.extra.set("deep", nested(5, json::Array()));
  item.props.set("label", std::string(2100, 'x'));
  // Goes through clean() instead of clean_item, so the path from a scene down to its items' props
  // and extra is covered as well.
  const Item cleaned = scenes::clean({{.id = "s", .items = {item}, .extra = item.extra}})[0].items[0];
  EXPECT_EQ(json::to_text(*cleaned.extra.find("deep")), "[[[[null]]]]");
  EXPECT_EQ(cleaned.props.find("label")->if_string()->size(), 2048u);
  // The same value in the scene's own extra, which clean() handles apart from the items.
  const Scene scene = scenes::clean({{.id = "s", .extra = item.extra}})[0];
  EXPECT_EQ(json::to_text(*scene.extra.find("deep")), "[[[[null]]]]");
}

}  // namespace
