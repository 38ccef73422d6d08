/*
 * Feeds whole JSON lines to parse_stage_line and checks either the message that comes back or the
 * exact error text. Two builders make the input: one writes the monitor as a keyed object, the
 * other as a positional array, and both take raw JSON fragments so that a test can spoil one part
 * of an otherwise valid line. Tables of cases go through error_of, which turns success into a
 * marker string, while tests of the values read go through settings_of. The expected errors are
 * compared in full, so a change of wording in the parser fails here too.
 */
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
  // The fragments go in unquoted and unescaped. Both extras follow an existing member, so a
  // non-empty one must begin with a comma, and `assets` carries its own quotes: passing 5 instead
  // of a quoted path makes assetsDir a number.
  return R"({"settings":{"fullscreen":true,"background":)" + background +
         R"(,"mirror":false,"nickname":{"show":true,"text":"Zed","style":"3d","glitch":false)" + nickname_extra +
         R"(},"battle":false,"layout":{"v":1,"canvas":)" + canvas + R"(,"elements":[]})" + monitor_extra +
         R"(},"assetsDir":)" + assets + "}";
}

// Success becomes "<accepted>", so one table can hold accepted and refused lines side by side.
std::string error_of(const std::string& line) {
  auto message = parse_stage_line(line);
  return message ? "<accepted>" : message.error();
}

// The reference points into `message`, so the parsed result must be a named variable that outlives
// it. A refused line or another kind of message throws here, which is why callers assert success
// first.
const SettingsMessage& settings_of(const std::expected<StageMessage, std::string>& message) {
  return std::get<SettingsMessage>(message.value());
}

TEST(StageLine, TheFirstKnownKeyDecides) {
  // An empty settings object is an error when it is read as settings, so getting a quit here shows
  // that it was passed over.
  EXPECT_TRUE(std::holds_alternative<QuitMessage>(*parse_stage_line(R"({"quit":true,"settings":{}})")));
  // A quit that is false does not count as a quit; the battle key beside it decides.
  EXPECT_TRUE(std::holds_alternative<BattleMessage>(*parse_stage_line(R"({"quit":false,"battle":{}})")));
  EXPECT_EQ(error_of("{}"), "unknown message");
  EXPECT_EQ(error_of(R"({"other":1})"), "unknown message");
  EXPECT_EQ(error_of("[1, 2]"), "expected a JSON object");
  EXPECT_TRUE(error_of("not json").starts_with("bad json: ")) << error_of("not json");
  // One byte more than 256 KiB (262,144). Blank text is not JSON either, so this also shows that
  // the length is judged before the parsing.
  EXPECT_EQ(error_of(std::string(262'145, ' ')), "line too long");
}

TEST(StageLine, NowPlaying) {
  auto cleared = parse_stage_line(R"({"nowPlaying":null})");
  ASSERT_TRUE(cleared);
  // Null is a message of its own, with nothing playing, and not an error; any other value that is
  // not an object is refused below.
  EXPECT_EQ(std::get<NowPlayingMessage>(*cleared).now_playing, std::nullopt);
  auto playing = parse_stage_line(R"({"nowPlaying":{"title":"T","artist":"A","extra":1}})");
  ASSERT_TRUE(playing);
  EXPECT_EQ(std::get<NowPlayingMessage>(*playing).now_playing->artist, "A");
  EXPECT_EQ(error_of(R"({"nowPlaying":5})"), "nowPlaying must be an object or null");
  EXPECT_EQ(error_of(R"({"nowPlaying":{"title":"T"}})"), "bad nowPlaying: missing field `artist`");
  EXPECT_EQ(error_of(R"({"battle":[1]})"), "battle must be an object");
}

// The line leaves out display, battleStyle, nicknameInBattle and the nickname's size and shield,
// so the values checked for these are the parser's defaults.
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
  // The longest id that is accepted and the shortest that is too long.
  const std::string id64(64, 'a'), id65(65, 'a');
  // Ids take letters, digits, dots, dashes and underscores, but no dot at either end. An empty id
  // is refused for a loop yet accepted for a shield, and the kind "none" leaves its id unchecked.
  // The canvas cases sit on both sides of the limits: 16 and 4096 pass, 15 and 4097 fail. The line
  // with empty settings also lacks assetsDir, yet the error names `fullscreen`, so the monitor is
  // read first.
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
  // Sizes are clamped to 0.25 to 3, so 0.1 becomes 0.25 and 7 becomes 3. 1e39 is beyond the range
  // of a float and falls back to the default 1 instead of the upper limit.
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
  // The control character goes before the text is cut to 40 characters: "a" and 39 of the 50 n's
  // remain. Cutting first would leave only 38.
  EXPECT_EQ(settings_of(long_text).monitor.nickname.text, "a" + std::string(39, 'n'));
}

TEST(StageLine, MonitorReadingRules) {
  struct Case {
    std::string monitor_extra;
    std::string error;
  };
  // A key that may be left out may not always be null: display takes null, but battleStyle and
  // nicknameInBattle refuse it. A style is either its exact lower-case name or an object with that
  // name as key and null as value. Unknown keys are ignored whatever they hold.
  const Case cases[] = {
      {R"(,"display":null)", "<accepted>"},
      {R"(,"battleStyle":"classic")", "<accepted>"},
      {R"(,"battleStyle":{"classic":null})", "<accepted>"},
      {R"(,"worldDirector":{"anything":[1,2]})", "<accepted>"},
      {R"(,"display":5)", "bad settings: invalid type: integer `5`, expected a string"},
      {R"(,"battleStyle":"Classic")", "bad settings: unknown variant `Classic`, expected one of `3d`, `flat`, `classic`"},
      {R"(,"nicknameInBattle":null)", "bad settings: invalid type: null, expected a boolean"},
      {R"(,"battleStyle":{"classic":1})", "bad settings: invalid type: integer `1`, expected unit"},
      {R"(,"battleStyle":null)", "bad settings: invalid type: null, expected string or map"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(settings_line(c.monitor_extra)), c.error) << c.monitor_extra;
  EXPECT_EQ(error_of(settings_line("", R"(,"shield":null)")), "bad settings: invalid type: null, expected a string");
  EXPECT_EQ(error_of(settings_line("", R"(,"size":"2")")), R"(bad settings: invalid type: string "2", expected f32)");
}

// The line's monitor, nickname and background as arrays in field order.
std::string array_line(const std::string& monitor_items) {
  // The items come without their brackets, and only the monitor turns positional; assetsDir keeps
  // its key.
  return R"({"settings":[)" + monitor_items + R"(],"assetsDir":"/data/stage-assets"})";
}

// Stays an object even inside the arrays, since a layout given as an array is refused.
const std::string kLayout = R"({"v":1,"canvas":{"w":1080,"h":1920},"elements":[]})";
// Show, text, style, glitch, shield and size in that order, without brackets so that each caller
// adds its own.
const std::string kNicknameItems = R"(true,"Zed","flat",false,"s",2)";

TEST(StageLine, AMonitorArrayReadsLikeTheObject) {
  // Display, fullscreen, background, mirror, nickname, battle, battleStyle, nicknameInBattle and
  // layout: position alone tells them apart.
  const std::string nine = R"("HDMI-1#2",true,["loop","city"],true,[)" + kNicknameItems +
                           R"(],true,"classic",false,)" + kLayout;
  auto from_array = parse_stage_line(array_line(nine));
  ASSERT_TRUE(from_array) << from_array.error();
  auto from_object = parse_stage_line(
      R"({"settings":{"display":"HDMI-1#2","fullscreen":true,"background":{"kind":"loop","id":"city"},"mirror":true,)"
      R"("nickname":{"show":true,"text":"Zed","style":"flat","glitch":false,"shield":"s","size":2},"battle":true,)"
      R"("battleStyle":"classic","nicknameInBattle":false,"layout":)" + kLayout + R"(},"assetsDir":"/data/stage-assets"})");
  ASSERT_TRUE(from_object) << from_object.error();
  EXPECT_EQ(settings_of(from_array).monitor, settings_of(from_object).monitor);
  // Equality alone would also hold if both forms had dropped the style and taken the default
  // ThreeD.
  EXPECT_EQ(settings_of(from_array).monitor.battle_style, BattleStyle::Classic);

  // Short nested arrays take their defaults.
  auto short_nested = parse_stage_line(
      array_line(R"(null,false,["none"],false,[true,"Zed","3d",false],false,"3d",true,)" + kLayout));
  // The background gives only its kind and the nickname stops after glitch, so id, shield and size
  // are filled in.
  ASSERT_TRUE(short_nested) << short_nested.error();
  const Monitor& monitor = settings_of(short_nested).monitor;
  EXPECT_EQ(monitor.background, (Background{BackgroundKind::None, ""}));
  EXPECT_EQ(monitor.nickname.shield, "");
  EXPECT_EQ(monitor.nickname.size, 1.0f);
  EXPECT_EQ(monitor.display, std::nullopt);
}

TEST(StageLine, MonitorArrayFaults) {
  // The first six monitor items, up to battle; each case using it goes on from battleStyle.
  const std::string head = R"(null,false,["none"],false,[)" + kNicknameItems + R"(],false,)";
  struct Case {
    std::string items;
    std::string error;
  };
  // The length in an error is the zero-based position of the first required item that is absent,
  // not the number of items given. With "3d" alone there are seven items, but position 7,
  // nicknameInBattle, has a default, so the error names 8, the layout. A nickname of three items
  // lacks glitch at position 3. With too many items the length is the real count, 10.
  const Case cases[] = {
      {head + R"("3d",true)", "bad settings: invalid length 8, expected struct Monitor with 9 elements"},
      {head + R"("3d")", "bad settings: invalid length 8, expected struct Monitor with 9 elements"},
      {head + R"("3d",true,)" + kLayout + ",1", "bad settings: invalid length 10, expected fewer elements in array"},
      {head + R"("3d",true,[1,{"w":1080,"h":1920},[]])",
       "bad settings: invalid type: sequence, expected struct OverlayLayout"},
      {R"(null,false,["none"],false,[true,"Zed","3d"],false,"3d",true,)" + kLayout,
       "bad settings: invalid length 3, expected struct Nickname with 6 elements"},
      {R"(null,false,[],false,[)" + kNicknameItems + R"(],false,"3d",true,)" + kLayout,
       "bad settings: invalid length 0, expected struct Background with 2 elements"},
      {R"(null,"yes")", "bad settings: invalid type: string \"yes\", expected a boolean"},
      {"", "bad settings: invalid length 1, expected struct Monitor with 9 elements"},  // "fullscreen", the first required
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(array_line(c.items)), c.error) << c.items;
  // Neither an object nor an array, so the monitor is refused as a whole before any field is
  // looked at.
  EXPECT_EQ(error_of(R"({"settings":5,"assetsDir":"/a"})"),
            "bad settings: invalid type: integer `5`, expected struct Monitor");
}

}  // namespace
}  // namespace renderer
