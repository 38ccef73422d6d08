#include "stage_output/lines.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace stage_output {
namespace {

json::Value parsed(std::string_view text) { return json::parse(text).value(); }

TEST(Lines, SettingsLineSetsTheDisplayInPlace) {
  const auto monitor = parsed(R"({"display":"old","fullscreen":true})");
  EXPECT_EQ(settings_line(monitor, "DP-1", "/data/stage-assets"),
            R"({"settings":{"display":"DP-1","fullscreen":true},"assetsDir":"/data/stage-assets"})");
  EXPECT_EQ(settings_line(parsed(R"({"fullscreen":false})"), std::nullopt, "/a"),
            R"({"settings":{"fullscreen":false,"display":null},"assetsDir":"/a"})");
  EXPECT_EQ(settings_line(parsed("[1]"), "x", "/a"), R"({"settings":[1],"assetsDir":"/a"})");
}

TEST(Lines, AssetsFolderBytesThatAreNotUtf8AreReplaced) {
  EXPECT_EQ(settings_line(parsed("{}"), std::nullopt, "/d\xFF/stage-assets"),
            "{\"settings\":{\"display\":null},\"assetsDir\":\"/d\xEF\xBF\xBD/stage-assets\"}");
}

TEST(Lines, BattleAndNowPlaying) {
  EXPECT_EQ(battle_line(parsed(R"({"on":true})")), R"({"battle":{"on":true}})");
  EXPECT_EQ(now_playing_line(std::nullopt), R"({"nowPlaying":null})");
  EXPECT_EQ(now_playing_line(stage_overlay::model::NowPlaying{"t", "a"}),
            R"({"nowPlaying":{"title":"t","artist":"a"}})");
}

}  // namespace
}  // namespace stage_output
