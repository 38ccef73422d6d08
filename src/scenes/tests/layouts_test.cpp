// The preset layouts: what the show modes and the Show command find or make.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "json/write.hpp"
#include "json/write_record.hpp"
#include "scenes/clean.hpp"
#include "scenes/layouts.hpp"

namespace {

using scenes::Item;
using scenes::Scene;
using scenes::SceneList;

// Keeps the list's order, so a comparison checks the sequence of the items as well as which ones
// are there.
std::vector<std::string> ids(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const Item& i : items) out.push_back(i.id);
  return out;
}

// The item's place in output pixels, as the layouts give it.
std::array<double, 4> pixels(const Item& item) {
  // Gives left, top, right and bottom for an output of 1080 by 1920. An item with x = 60/1080 and
  // w = 220/1080 has its left edge at 60 and its right edge at 280.
  return {item.x * 1080, item.y * 1920, (item.x + item.w) * 1080, (item.y + item.h) * 1920};
}

void expect_place(const Item& item, std::array<double, 4> want) {
  // Going from pixels to fractions and back can round in the last digits, so the corners are
  // compared with a small tolerance.
  const auto got = pixels(item);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << item.id << " corner value " << i;
}

std::string source_of(const Item& item) {
  // A missing source and an empty one both give "", so a test that must tell them apart has to
  // look at the props themselves.
  const json::Value* source = item.props.find("source");
  return source ? *source->if_string() : "";
}

// The first Show layout: the stage on the top half, the camera on the bottom half.
Scene earlier_show(json::Object camera_props = {}) {
  // The id differs from the "show" a new scene would get, which lets a test see that this scene
  // was found and not made anew. The given props go to the camera.
  return {.id = "old", .name = "Show",
          .items = {scenes::px_item("stage", "st", {0, 0, 1080, 960}, {}),
                    scenes::px_item("camera", "cam", {0, 960, 1080, 1920}, std::move(camera_props))}};
}

SceneList fifty_scenes() {
  SceneList list;
  // No name here matches a preset, so looking for one has to end in adding a scene, for which a
  // list of fifty has no room.
  for (int i = 0; i < 50; ++i) list.push_back({.id = fmt::format("s{}", i), .name = fmt::format("Scene {}", i)});
  return list;
}

TEST(PxItem, TurnsPixelsIntoFractionsAndKeepsOnlyObjectProps) {
  // The rectangle is given by its corners, so the width is 280 - 60 = 220 and the height 380 - 260
  // = 120. The number 3 is no object and leaves the props empty.
  const Item item = scenes::px_item("text", "t", {60, 260, 280, 380}, json::Value(3));
  EXPECT_EQ(item.x, 60.0 / 1080);
  EXPECT_EQ(item.y, 260.0 / 1920);
  EXPECT_EQ(item.w, 220.0 / 1080);
  EXPECT_EQ(item.h, 120.0 / 1920);
  EXPECT_TRUE(item.props.empty());
  EXPECT_EQ(json::to_text(json::to_value(scenes::pod_cam("c", {0, 0, 1080, 1920}, "s1").props)), R"({"source":"s1"})");
  // An empty source leaves the key out instead of storing an empty text.
  EXPECT_TRUE(scenes::pod_cam("c", {0, 0, 1080, 1920}, "").props.empty());
}

TEST(ShowLook, MakesTheShowSceneOnceOnAnEmptyList) {
  SceneList list;
  // The pair holds the scene's id and whether the list was changed; callers can use the second
  // part to tell a find from an edit.
  EXPECT_EQ(scenes::show_look(list), std::pair(std::string("show"), true));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Show");
  EXPECT_EQ(ids(list[0].items), (std::vector<std::string>{"show-stage", "show-host", "show-ai", "show-line"}));
  EXPECT_EQ(json::to_text(json::to_value(list[0].items[2].props)), R"({"text":"AI","color":"#FFFFFF"})");
  EXPECT_EQ(json::to_text(json::to_value(list[0].items[1].props)), R"({"cutout":true})");
  expect_place(list[0].items[3], {300, 284, 900, 356});
  EXPECT_EQ(scenes::show_look(list), std::pair(std::string("show"), false));
  EXPECT_EQ(list.size(), 1u);
}

TEST(ShowLook, UpgradesOnlyThePlainEarlierTwoItemLayout) {
  json::Object cutout;
  cutout.set("cutout", true);
  // These values mean the same as an absent key, so a camera that carries them still counts as
  // plain and is upgraded.
  json::Object unset;
  unset.set("source", "");
  unset.set("green", nullptr);
  unset.set("follow", false);
  struct Case {
    const char* what;
    Scene scene;
    bool upgraded;
  };
  Scene swapped = earlier_show();
  // The layout is recognised whichever of its two items comes first.
  std::swap(swapped.items[0], swapped.items[1]);
  Scene hidden = earlier_show();
  hidden.items[1].hidden = true;
  Scene moved = earlier_show();
  // The camera's top edge was at 960/1920 = 0.5; this small shift is enough to make the layout the
  // user's own.
  moved.items[1].y = 0.56;
  const Case cases[] = {
      {"plain", earlier_show(), true},
      {"camera first", swapped, true},
      {"settings unset", earlier_show(unset), true},
      {"a cut-out camera", earlier_show(cutout), false},
      {"a hidden camera", hidden, false},
      {"a camera moved", moved, false},
  };
  for (const Case& c : cases) {
    SceneList list = {c.scene};
    const auto [id, changed] = scenes::show_look(list);
    // The scene is found by its name and keeps its id, upgraded or not, so references to it stay
    // good.
    EXPECT_EQ(id, "old") << c.what;
    EXPECT_EQ(changed, c.upgraded) << c.what;
    EXPECT_EQ(list[0].items.size(), c.upgraded ? 4u : 2u) << c.what;
  }
}

TEST(GrowLabels, ResizesOnlyTheLabelsStillAtTheirEarlierPlace) {
  // The name matches once its white space is trimmed. The first label lies exactly at its earlier
  // place; the second has a known id but lies elsewhere, so it has to stay as it is.
  Scene show{.id = "s", .name = "  Show\t",
             .items = {scenes::px_item("image", "show-ai", {60, 260, 145, 316}, {}),  // the kind is not tested
                       scenes::px_item("text", "show-line", {284, 300, 880, 364}, {})}};
  // A turned label is still resized, and the turn survives because the place alone is rewritten.
  show.items[0].rot = 10;
  SceneList list = {show};
  EXPECT_EQ(scenes::show_look(list), std::pair(std::string("s"), true));
  expect_place(list[0].items[0], {60, 260, 280, 380});
  EXPECT_EQ(list[0].items[0].kind, "image");
  EXPECT_EQ(list[0].items[0].rot, 10);
  expect_place(list[0].items[1], {284, 300, 880, 364});
  // A resized label no longer lies at its earlier place, so running the step again changes
  // nothing.
  EXPECT_FALSE(scenes::grow_labels(list[0].items));
}

TEST(Named, FindsByTrimmedExactNameOrAddsWithAFreshId) {
  // Near misses on purpose: an id that is taken under another name, a name with blanks around it,
  // and a name that differs in case.
  SceneList list = {{.id = "battle", .name = "Other"}, {.id = "p", .name = " Podcast "}, {.id = "q", .name = "podcast"}};
  // No scene is named "Battle", so one is added. Its id would be the name in lower case, but
  // "battle" is taken and a suffix follows.
  EXPECT_EQ(scenes::named(list, "Battle", {}), std::pair(std::string("battle-1"), true));
  EXPECT_EQ(list.back().name, "Battle");
  EXPECT_EQ(scenes::named(list, "Battle", {}), std::pair(std::string("battle-1"), false));
  EXPECT_EQ(scenes::named(list, "Podcast", {}), std::pair(std::string("p"), false));
  SceneList taken = {{.id = "show"}, {.id = "show-1"}};
  // The suffix goes on the id tried last: "show" is taken, then "show-1", which leads to
  // "show-1-1" and not to "show-2".
  EXPECT_EQ(scenes::show_look(taken).first, "show-1-1");

  SceneList full = fifty_scenes();
  // With no room the id is empty and the list stays as it was, so a caller has to check for the
  // empty id.
  EXPECT_EQ(scenes::named(full, "Battle", {}), std::pair(std::string(), false));
  EXPECT_EQ(scenes::show_look(full), std::pair(std::string(), false));
  EXPECT_EQ(full.size(), 50u);
}

TEST(PodcastItems, SpeakerShotShowsTheMainCameraAndThreeGuests) {
  // Five guests are given and the first three get a place; "g3" and "g4" are left out.
  const auto items = scenes::podcast_items(scenes::Speaker{"host", {"g0", "g1", "g2", "g3", "g4"}});
  ASSERT_EQ(ids(items), (std::vector<std::string>{"pod-main", "pod-small-0", "pod-small-1", "pod-small-2"}));
  expect_place(items[0], {0, 0, 1080, 1920});
  // The small pictures are 320 wide and run from right to left in steps of 340, which leaves 20
  // pixels between them.
  expect_place(items[1], {720, 1440, 1040, 1880});
  expect_place(items[2], {380, 1440, 700, 1880});
  expect_place(items[3], {40, 1440, 360, 1880});
  EXPECT_EQ(source_of(items[0]), "host");
  EXPECT_EQ(source_of(items[3]), "g2");
}

TEST(PodcastItems, GridShotTilesUpToFourSources) {
  using Rect = std::array<double, 4>;
  struct Case {
    std::vector<std::string> sources;
    std::vector<Rect> cells;
  };
  // No source still gives one full picture. With three, the last takes the whole lower half;
  // beyond four, the rest are dropped.
  const Case cases[] = {
      {{}, {{0, 0, 1080, 1920}}},
      {{"a"}, {{0, 0, 1080, 1920}}},
      {{"a", "b"}, {{0, 0, 1080, 960}, {0, 960, 1080, 1920}}},
      {{"a", "b", "c"}, {{0, 0, 540, 960}, {540, 0, 1080, 960}, {0, 960, 1080, 1920}}},
      {{"a", "b", "c", "d", "e", "f"}, {{0, 0, 540, 960}, {540, 0, 1080, 960}, {0, 960, 540, 1920}, {540, 960, 1080, 1920}}},
  };
  for (const Case& c : cases) {
    const auto items = scenes::podcast_items(scenes::Grid{c.sources});
    ASSERT_EQ(items.size(), c.cells.size()) << c.sources.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      expect_place(items[i], c.cells[i]);
      // A lone picture takes the id of the main camera; numbered grid ids start with two.
      EXPECT_EQ(items[i].id, c.cells.size() == 1 ? "pod-main" : fmt::format("pod-grid-{}", i));
      EXPECT_EQ(source_of(items[i]), c.sources.empty() ? "" : c.sources[i]);
    }
  }
}

TEST(SetSpeaker, ReplacesThePodcastCamerasInFrontOfTheUsersItems) {
  // The podcast cameras are mixed in among the user's items, so the test shows that they are
  // picked out by id and that the user's own order is kept.
  SceneList list = {{.id = "p", .name = "Podcast",
                     .items = {{.id = "mine", .kind = "text"}, {.id = "pod-main", .kind = "camera"},
                               {.id = "logo", .kind = "image"}, {.id = "pod-small-0", .kind = "camera"}}}};
  EXPECT_TRUE(scenes::set_speaker(list, scenes::Grid{{"a", "b"}}));
  EXPECT_EQ(ids(list[0].items), (std::vector<std::string>{"pod-grid-0", "pod-grid-1", "mine", "logo"}));
  // "podcast" in lower case is not the preset's name, and setting the speaker does not make the
  // missing scene.
  SceneList none = {{.id = "p", .name = "podcast"}};
  EXPECT_FALSE(scenes::set_speaker(none, scenes::Grid{}));
}

TEST(PresetEdit, FindsOrMakesEachPreset) {
  SceneList list;
  using scenes::Preset;
  using scenes::PresetEdit;
  const auto show = PresetEdit{Preset::Show}(list);
  EXPECT_EQ(show.first.id, "show");
  EXPECT_EQ(show.first.name, "Show");
  EXPECT_TRUE(show.second);

  const auto battle = PresetEdit{Preset::Battle}(list);
  EXPECT_EQ(battle.first.id, "battle");
  EXPECT_TRUE(battle.second);
  // The battle scene is added behind the Show scene, hence index 1.
  ASSERT_EQ(ids(list[1].items), (std::vector<std::string>{"battle-host", "battle-stage", "battle-gifts"}));
  expect_place(list[1].items[2], {54, 1536, 1026, 1766});
  EXPECT_FALSE(PresetEdit{Preset::Battle}(list).second);

  EXPECT_TRUE(PresetEdit{Preset::Podcast}(list).second);
  // Gives the cameras sources first, so that the reset below has something to undo.
  scenes::SpeakerEdit{scenes::Speaker{"s2", {"s1"}}}(list);
  list[2].items.push_back({.id = "mine", .kind = "text"});
  const auto podcast = PresetEdit{Preset::Podcast}(list);
  EXPECT_EQ(podcast.first.id, "podcast");
  EXPECT_TRUE(podcast.second) << "putting the podcast on resets its cameras";
  // The speaker's two cameras give way to one main camera without a source, while the user's item
  // stays behind it.
  EXPECT_EQ(ids(list[2].items), (std::vector<std::string>{"pod-main", "mine"}));
  EXPECT_TRUE(list[2].items[0].props.empty());

  SceneList full = fifty_scenes();
  // The id is empty for want of room, yet the preset's name is still given.
  EXPECT_EQ(PresetEdit{Preset::Podcast}(full), std::pair(scenes::PresetScene{"", "Podcast"}, false));
}

}  // namespace
