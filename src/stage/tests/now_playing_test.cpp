// The now-playing track on the stage and the watcher's on/off wish.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "stage/commands.hpp"
#include "stage_fixture.hpp"

namespace stage {
namespace {

using stage_overlay::model::NowPlaying;
using NowPlayingTest = StageTest;
using Events = std::vector<std::pair<std::string, std::string>>;

// The sink keeps a reference, so the list must live as long as events can arrive. The views are
// copied because they do not own their text.
void keep_events(Stage& stage, Events& events) {
  stage.keep_events([&events](std::string_view event, std::string_view payload) {
    events.emplace_back(std::string(event), std::string(payload));
  });
}

TEST_F(NowPlayingTest, ATrackIsSpreadOncePerChange) {
  const auto stage = open();
  Events events;
  keep_events(*stage, events);
  // Without a track the command answers JSON null, not an object with empty fields.
  EXPECT_EQ(now_playing_get(*stage), json::Value{});

  stage->set_now_playing(NowPlaying{"Song", "Band"});
  // The same title and artist again is no change: no event is sent and the counter stays at 1.
  stage->set_now_playing(NowPlaying{"Song", "Band"});
  EXPECT_EQ(stage->wait_change(0, std::chrono::milliseconds(0)), 1u);
  // One differing field is enough to make it a new track.
  stage->set_now_playing(NowPlaying{"Song", "Other"});
  EXPECT_EQ(stage->wait_change(0, std::chrono::milliseconds(0)), 2u);
  EXPECT_EQ(json::to_text(now_playing_get(*stage)), R"({"title":"Song","artist":"Other"})");

  stage->set_now_playing(std::nullopt);
  // Clearing twice follows the same rule: one event with the payload null and one step of the
  // counter, to 3.
  stage->set_now_playing(std::nullopt);
  EXPECT_EQ(events, (Events{{"nowplaying://track", R"({"title":"Song","artist":"Band"})"},
                            {"nowplaying://track", R"({"title":"Song","artist":"Other"})"},
                            {"nowplaying://track", "null"}}));
  EXPECT_EQ(stage->wait_change(0, std::chrono::milliseconds(0)), 3u);
}

TEST_F(NowPlayingTest, ClearingWhenNothingIsStoredDoesNothing) {
  const auto stage = open();
  Events events;
  keep_events(*stage, events);
  stage->set_now_playing(std::nullopt);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(stage->wait_change(0, std::chrono::milliseconds(0)), 0u);
}

TEST_F(NowPlayingTest, NoEventBeforeEventsAreKeptAndTheFirstSinkStays) {
  const auto stage = open();
  // No sink is set yet, so the event for this track is lost. It is not sent later either: the
  // first sink ends up with one event, the one for the track set below.
  stage->set_now_playing(NowPlaying{"a", "b"});
  EXPECT_EQ(stage->wait_change(0, std::chrono::milliseconds(0)), 1u);  // still reaches the overlay
  Events first, second;
  keep_events(*stage, first);
  // The second sink is ignored without an error and does not replace the first.
  keep_events(*stage, second);
  stage->set_now_playing(NowPlaying{"c", "d"});
  EXPECT_EQ(first.size(), 1u);
  EXPECT_TRUE(second.empty());
}

// A layout patch with one element of `kind`, visible or not.
std::string layout_with(std::string_view section, std::string_view kind, bool visible) {
  // The flag is written as a JSON boolean. The case with the number 1 cannot be built here and is
  // spelled out in the table.
  return R"({")" + std::string(section) + R"(":{"layout":{"elements":[{"kind":")" + std::string(kind) +
         R"(","visible":)" + (visible ? "true" : "false") + "}]}}}";
}

TEST_F(NowPlayingTest, TheWishFollowsVisibleElementsOfTheStoredDocument) {
  struct Case {
    std::string patch;
    bool wanted;
  };
  // The wish needs an element of the right kind whose "visible" is the boolean true, in a layout
  // that is in use. The number 1 does not count as true, and the camera's elements count once the
  // same patch enables it.
  const Case cases[] = {
      {"{}", false},
      {layout_with("monitor", "nowPlaying", true), true},
      {layout_with("monitor", "nowPlaying", false), false},
      {layout_with("monitor", "ticker", true), false},
      {layout_with("camera", "nowPlaying", true), false},  // the camera layout is disabled
      {R"({"camera":{"enabled":true,"layout":{"elements":[{"kind":"nowPlaying","visible":true}]}}})", true},
      {R"({"camera":{"enabled":true,"layout":{"elements":[{"kind":"nowPlaying","visible":1}]}}})", false},
  };
  for (const Case& c : cases) {
    // The patches are saved, so without this the visible element of one case would still be there
    // in the next.
    std::filesystem::remove(path("stage.json"));
    const auto stage = open();
    ASSERT_TRUE(stage->change(parse(c.patch))) << c.patch;
    EXPECT_EQ(stage->wants_now_playing(), c.wanted) << c.patch;
  }
}

TEST_F(NowPlayingTest, TheWatcherIsToldAtOnceAndThenOnlyOfChanges) {
  const auto stage = open();
  std::vector<bool> told;
  // The callback runs during this call, before any change, so a new watcher learns the present
  // state and does not have to ask for it.
  stage->on_now_playing_wanted([&told](bool wanted) { told.push_back(wanted); });
  EXPECT_EQ(told, std::vector<bool>{false});

  // A trial patch is not considered.
  stage->set_preview(parse(layout_with("monitor", "nowPlaying", true)));
  // The preview shows the element, but the wish is read from the stored document and is still
  // false, so there is nothing new to tell.
  stage->tell_now_playing_wanted();
  EXPECT_EQ(told, std::vector<bool>{false});

  ASSERT_TRUE(stage->change(parse(layout_with("monitor", "nowPlaying", true))));
  stage->tell_now_playing_wanted();
  stage->tell_now_playing_wanted();  // unchanged: not told again
  EXPECT_EQ(told, (std::vector<bool>{false, true}));

  // Hiding the element is a change as well: the watcher must hear false, or it would go on
  // watching for nobody.
  ASSERT_TRUE(stage->change(parse(layout_with("monitor", "nowPlaying", false))));
  stage->tell_now_playing_wanted();
  EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
}

TEST_F(NowPlayingTest, ACallbackMayCallBackIntoTheStage) {
  const auto stage = open();
  ASSERT_TRUE(stage->change(parse(layout_with("monitor", "nowPlaying", true))));
  bool wanted = false;
  // The callback asks the stage again while the registration is still running. The stage must not
  // hold a lock that wants_now_playing() needs while it calls out, or this test would hang.
  stage->on_now_playing_wanted([&](bool now) { wanted = now && stage->wants_now_playing(); });
  EXPECT_TRUE(wanted);
}

TEST_F(NowPlayingTest, StageStateAnswersTheSnapshot) {
  const auto stage = open();
  // Kept in a variable because the object pointer below points into it.
  const json::Value state = stage_state(*stage);
  const json::Object* object = state.if_object();
  ASSERT_TRUE(object);
  std::vector<std::string> keys;
  for (const json::Member& m : *object) keys.push_back(m.key);
  // The keys are compared in order, so a field that is added, renamed or moved shows up here.
  EXPECT_EQ(keys, (std::vector<std::string>{"settings", "gifts", "rev", "synced", "conflict", "refused", "display",
                                            "support", "windowed", "output"}));
  EXPECT_EQ(*object->find("settings"), default_settings());
}

}  // namespace
}  // namespace stage
