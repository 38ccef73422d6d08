#include <gtest/gtest.h>

#include "renderer/stage_message.hpp"

namespace renderer {
namespace {

// A settings line with every required key; `monitor_extra` is spliced into the
// monitor object and `nickname_extra` into the nickname.
std::string settings_line(const std::string& monitor_extra = "", const std::string& nickname_extra = "",
                          const std::string& background = R"({"kind":"none"})",
                          const std::string& canvas = R"({"w":1080,"h":1920})",
                          const std::string& assets = R"("/data/stage-assets")") {
  return R"({"settings":{"fullscreen":true,"background":)" + background +
         R"(,"mirror":false,"nickname":{"show":true,"text":"Zed","style":"3d","glitch":false)" + nickname_extra +
         R"(},"battle":false,"layout":{"v":1,"canvas":)" + canvas + R"(,"elements":[]})" + monitor_extra +
         R"(},"assetsDir":)" + assets + "}";
}

std::string error_of(const std::string& line) {
  auto message = parse_stage_line(line);
  return message ? "<accepted>" : message.error();
}

const SettingsMessage& settings_of(const std::expected<StageMessage, std::string>& message) {
  return std::get<SettingsMessage>(message.value());
}

TEST(StageLine, TheFirstKnownKeyDecides) {
  EXPECT_TRUE(std::holds_alternative<QuitMessage>(*parse_stage_line(R"({"quit":true,"settings":{}})")));
  EXPECT_TRUE(std::holds_alternative<BattleMessage>(*parse_stage_line(R"({"quit":false,"battle":{}})")));
  EXPECT_EQ(error_of("{}"), "unknown message");
  EXPECT_EQ(error_of(R"({"other":1})"), "unknown message");
  EXPECT_EQ(error_of("[1, 2]"), "expected a JSON object");
  EXPECT_TRUE(error_of("not json").starts_with("bad json: ")) << error_of("not json");
  EXPECT_EQ(error_of(std::string(262'145, ' ')), "line too long");
}

TEST(StageLine, NowPlaying) {
  auto cleared = parse_stage_line(R"({"nowPlaying":null})");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(std::get<NowPlayingMessage>(*cleared).now_playing, std::nullopt);
  auto playing = parse_stage_line(R"({"nowPlaying":{"title":"T","artist":"A","extra":1}})");
  ASSERT_TRUE(playing);
  EXPECT_EQ(std::get<NowPlayingMessage>(*playing).now_playing->artist, "A");
  EXPECT_EQ(error_of(R"({"nowPlaying":5})"), "nowPlaying must be an object or null");
  EXPECT_EQ(error_of(R"({"nowPlaying":{"title":"T"}})"), "bad nowPlaying: missing field `artist`");
  EXPECT_EQ(error_of(R"({"battle":[1]})"), "battle must be an object");
}

TEST(StageLine, SettingsAreReadWithDefaults) {
  auto message = parse_stage_line(settings_line());
  ASSERT_TRUE(message) << message.error();
  const auto& settings = settings_of(message);
  EXPECT_EQ(settings.assets_dir, "/data/stage-assets");
  EXPECT_EQ(settings.monitor.display, std::nullopt);
  EXPECT_EQ(settings.monitor.battle_style, BattleStyle::ThreeD);
  EXPECT_TRUE(settings.monitor.nickname_in_battle);
  EXPECT_EQ(settings.monitor.nickname.size, 1.0f);
  EXPECT_EQ(settings.monitor.nickname.shield, "");
}

TEST(StageLine, SettingsChecks) {
  struct Case {
    std::string line;
    std::string error;
  };
  const std::string id64(64, 'a'), id65(65, 'a');
  const Case cases[] = {
      {settings_line("", "", R"({"kind":"none"})", R"({"w":1080,"h":1920})", "5"), "assetsDir must be a string"},
      {R"({"settings":{},"x":1})", "bad settings: missing field `fullscreen`"},
      {settings_line("", "", R"({"kind":"none"})", R"({"w":1080,"h":1920})", R"("stage-assets")"),
       "assetsDir must be an absolute path"},
      {settings_line("", "", R"({"kind":"loop","id":"a.b.c"})"), "<accepted>"},
      {settings_line("", "", R"({"kind":"loop","id":"Ab-9_x"})"), "<accepted>"},
      {settings_line("", "", R"({"kind":"loop","id":")" + id64 + "\"}"), "<accepted>"},
      {settings_line("", "", R"({"kind":"loop","id":".a"})"), "bad background id"},
      {settings_line("", "", R"({"kind":"world","id":"a."})"), "bad background id"},
      {settings_line("", "", R"({"kind":"loop","id":"a/b"})"), "bad background id"},
      {settings_line("", "", R"({"kind":"loop","id":"a b"})"), "bad background id"},
      {settings_line("", "", R"({"kind":"loop","id":""})"), "bad background id"},
      {settings_line("", "", R"({"kind":"loop","id":")" + id65 + "\"}"), "bad background id"},
      {settings_line("", "", R"({"kind":"none","id":"../x y"})"), "<accepted>"},
      {settings_line("", R"(,"shield":"")"), "<accepted>"},
      {settings_line("", R"(,"shield":"a b")"), "bad shield id"},
      {settings_line("", "", R"({"kind":"none"})", R"({"w":16,"h":4096})"), "<accepted>"},
      {settings_line("", "", R"({"kind":"none"})", R"({"w":15,"h":100})"), "bad layout: canvas size is out of range"},
      {settings_line("", "", R"({"kind":"none"})", R"({"w":4097,"h":100})"), "bad layout: canvas size is out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.line), c.error) << c.line;
}

TEST(StageLine, NicknameIsCleaned) {
  struct Case {
    const char* size;
    float kept;
  };
  for (const Case c : {Case{"0.1", 0.25f}, Case{"7", 3.0f}, Case{"1e39", 1.0f}, Case{"2", 2.0f}}) {
    auto message = parse_stage_line(settings_line("", std::string(R"(,"size":)") + c.size));
    ASSERT_TRUE(message) << message.error();
    EXPECT_EQ(settings_of(message).monitor.nickname.size, c.kept) << c.size;
  }
  const std::string fifty(50, 'n');
  auto long_text = parse_stage_line(R"({"settings":{"fullscreen":true,"background":{"kind":"none"},"mirror":false,)"
                                    R"("nickname":{"show":true,"text":"a\u0001)" + fifty +
                                    R"(","style":"flat","glitch":false},"battle":false,)"
                                    R"("layout":{"v":1,"canvas":{"w":100,"h":100},"elements":[]}},"assetsDir":"/a"})");
  ASSERT_TRUE(long_text) << long_text.error();
  EXPECT_EQ(settings_of(long_text).monitor.nickname.text, "a" + std::string(39, 'n'));
}

TEST(StageLine, MonitorReadingRules) {
  struct Case {
    std::string monitor_extra;
    std::string error;
  };
  const Case cases[] = {
      {R"(,"display":null)", "<accepted>"},
      {R"(,"battleStyle":"classic")", "<accepted>"},
      {R"(,"battleStyle":{"classic":null})", "<accepted>"},
      {R"(,"worldDirector":{"anything":[1,2]})", "<accepted>"},
      {R"(,"display":5)", "bad settings: invalid type: integer `5`, expected a string"},
      {R"(,"battleStyle":"Classic")", "bad settings: unknown variant `Classic`, expected one of `3d`, `flat`, `classic`"},
      {R"(,"nicknameInBattle":null)", "bad settings: invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(settings_line(c.monitor_extra)), c.error) << c.monitor_extra;
}

}  // namespace
}  // namespace renderer
