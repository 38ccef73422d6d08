/*
 * Checks the exact text of the settings, battle and now-playing lines, so key order and number
 * form count as well as the values.
 */
#include "stage_output/lines.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace stage_output {
namespace {

// For test literals only: text that does not parse has no value, so value() throws.
json::Value parsed(std::string_view text) { return json::parse(text).value(); }

// An existing "display" keeps its place, a missing one goes last, and no display is written as
// null. A monitor that is not an object, such as [1], passes through unchanged.
TEST(Lines, SettingsLineSetsTheDisplayInPlace) {
  struct Case {
    json::Value monitor;
    std::optional<std::string> display;
    const char* settings;
  };
  const Case cases[] = {
      {parsed(R"({"display":"old","fullscreen":true})"), "DP-1", R"({"display":"DP-1","fullscreen":true})"},
      {parsed(R"({"fullscreen":false})"), std::nullopt, R"({"fullscreen":false,"display":null})"},
      {parsed("[1]"), "x", "[1]"},
      // A monitor kept in ascending key order still gets a new "display" after its other keys.
      {json::parse(R"({"mirror":true,"background":{},"nickname":{}})", json::kSortedTree).value(), "HDMI-1",
       R"({"background":{},"mirror":true,"nickname":{},"display":"HDMI-1"})"},
      {json::parse(R"({"mirror":true,"display":"old","background":{}})", json::kSortedTree).value(), std::nullopt,
       R"({"background":{},"display":null,"mirror":true})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings_line(c.monitor, c.display, "/a"), std::string(R"({"settings":)") + c.settings + R"(,"assetsDir":"/a"})")
        << c.settings;
}

// Byte FF cannot occur in UTF-8. It becomes U+FFFD, which is the three bytes EF BF BD.
TEST(Lines, AssetsFolderBytesThatAreNotUtf8AreReplaced) {
  EXPECT_EQ(settings_line(parsed("{}"), std::nullopt, "/d\xFF/stage-assets"),
            "{\"settings\":{\"display\":null},\"assetsDir\":\"/d\xEF\xBF\xBD/stage-assets\"}");
}

// The time 2 is written as 2.0, and an absent gift or song still appears as null.
TEST(Lines, BattleAndNowPlaying) {
  stage_battle::BattleState battle;
  battle.active = true;
  battle.battle_id = "b";
  battle.ends_at_ms = 2;
  EXPECT_EQ(battle_line(battle), R"({"battle":{"active":true,"battleId":"b","endsAtMs":2.0,"teams":[],"lastGift":null}})");
  EXPECT_EQ(now_playing_line(std::nullopt), R"({"nowPlaying":null})");
  EXPECT_EQ(now_playing_line(stage_overlay::model::NowPlaying{"t", "a"}),
            R"({"nowPlaying":{"title":"t","artist":"a"}})");
}

}  // namespace
}  // namespace stage_output
