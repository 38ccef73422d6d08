#include <gtest/gtest.h>

#include <fstream>

#include "help_fix/testing/fake_host.hpp"
#include "error_of.hpp"
#include "fake_owners.hpp"
#include "help_app/fixes.hpp"
#include "json/parse.hpp"
#include "json/path.hpp"
#include "json/write.hpp"
#include "json_text.hpp"
#include "test_support/temp_dir.hpp"

namespace help_app {
namespace {

using testing::FakeOwners;

using testing::text;

class FixRunsTest : public ::testing::Test {
 protected:
  FixRunsTest() {
    write("mixer.json", R"({"music": {"level": 10, "muted": false}})");
    write("setup.json", R"({"output": false, "mode": "camera"})");
  }

  void write(const std::string& name, const std::string& body) { std::ofstream(dir.path() / name) << body; }
  std::string level() {
    std::ifstream in(dir.path() / "mixer.json");
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text(*json::find(json::parse(body).value(), {"music", "level"}));
  }
  static json::Value set_args(std::string_view file, std::string_view key, std::string_view value) {
    return json::parse(R"({"file":")" + std::string(file) + R"(","key":")" + std::string(key) + R"(","value":)" +
                       std::string(value) + "}")
        .value();
  }
  // One operation as support runs it: the step, its settling and its answer.
  Answer run(const std::string& sid, std::uint64_t n, std::string_view op, const json::Value& args) {
    const Step step = fixes.execute(sid, n, op, args);
    return answer(sid, op, n, step, settle(owners, step) == Settled::Now);
  }
  Answer user_undo(const std::string& sid, std::uint64_t n) {
    const Step step = fixes.undo(sid, n);
    return answer(sid, "undo", n, step, settle(owners, step) == Settled::Now);
  }

  test_support::TempDir dir;
  FakeOwners owners;
  Fixes fixes{[this] {
    auto host = std::make_unique<help_fix::testing::FakeHost>();
    host->folder = dir.path();
    return std::make_unique<help_fix::Executor>(std::move(host));
  }};
};

TEST_F(FixRunsTest, AChangeReloadsTheMixerAndOffersAnUndo) {
  const Answer done = run("s1", 4, "app.settings.set", set_args("mixer", "music.level", "40"));
  ASSERT_TRUE(done.result);
  EXPECT_EQ(text(*done.result),
            R"({"file":"mixer","key":"music.level","value":40,"before":10,"changed":true,"takesEffect":"now"})");
  ASSERT_TRUE(done.chat);
  EXPECT_EQ(text(*done.chat), R"({"sid":"s1","text":"Changed: your music volume in Zovuzo","undo":4})");
  EXPECT_EQ(owners.calls(), std::vector<std::string>{"reload mixer"});
  EXPECT_EQ(level(), "40");
  ASSERT_EQ(fixes.runs().size(), 1u);
  ASSERT_EQ(fixes.runs()[0].changes.size(), 1u);
  EXPECT_EQ(fixes.runs()[0].changes[0].setting, (FileKey{"mixer", "music.level"}));
}

TEST_F(FixRunsTest, AReloadThatFailsKeepsTheExecutorsWords) {
  for (const bool registered : {false, true}) {
    owners.mixer_registered = registered;
    owners.mixer_reloads = false;
    const Answer done = run(registered ? "s2" : "s1", 1, "app.settings.set", set_args("mixer", "music.level", registered ? "30" : "20"));
    ASSERT_TRUE(done.result);
    EXPECT_NE(text(*done.result).find(R"("takesEffect":"after Zovuzo restarts")"), std::string::npos);
    EXPECT_TRUE(done.chat);
  }
}

TEST_F(FixRunsTest, AChangeThatChangesNothingIsNeitherSettledNorNoted) {
  const Answer done = run("s1", 1, "app.settings.set", set_args("mixer", "music.level", "10"));
  ASSERT_TRUE(done.result);
  EXPECT_NE(text(*done.result).find(R"("takesEffect":"after Zovuzo restarts")"), std::string::npos);
  EXPECT_FALSE(done.chat);
  EXPECT_TRUE(owners.calls().empty());
  EXPECT_TRUE(fixes.runs()[0].changes.empty());
}

TEST_F(FixRunsTest, CameraKeysReachTheCameraControl) {
  struct Case {
    const char* key;
    const char* value;
    bool layer;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"mode", R"("layer")", true, {"reload mode", "stop clip"}},
      {"mode", R"("camera")", false, {"reload mode"}},
      {"output", "true", false, {"reload output", "setup://camera"}},
      {"later", "true", false, {"reload later"}},
  };
  std::uint64_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeOwners fresh;
    fresh.layer = c.layer;
    const Step step = fixes.execute("s1", ++n, "app.settings.set", set_args("setup", c.key, c.value));
    EXPECT_EQ(settle(fresh, step), Settled::Now);
    EXPECT_EQ(fresh.calls(), c.calls);
  }
}

TEST_F(FixRunsTest, ACameraKeyNotReloadedDidNotTakeEffect) {
  struct Case {
    bool player;
    std::expected<bool, std::string> reload;
  };
  const std::vector<Case> cases = {{false, true}, {true, false}, {true, std::unexpected(std::string("no"))}};
  std::uint64_t n = 0;
  for (const auto& c : cases) {
    FakeOwners fresh;
    fresh.player_registered = c.player;
    fresh.key_reload = c.reload;
    fresh.layer = true;
    ++n;
    const Step step = fixes.execute("s1", n, "app.settings.set", set_args("setup", "mode", n % 2 ? R"("layer")" : R"("camera")"));
    EXPECT_EQ(settle(fresh, step), Settled::NotNow);
    EXPECT_EQ(fresh.calls(), std::vector<std::string>{"reload mode"});
  }
}

TEST_F(FixRunsTest, SupportsUndoReloadsAgainAndSaysUndone) {
  ASSERT_TRUE(run("s1", 1, "app.settings.set", set_args("mixer", "music.level", "40")).result);
  const Answer undone = run("s1", 2, "undo", json::parse(R"({"n":1})").value());
  ASSERT_TRUE(undone.result);
  EXPECT_EQ(text(*undone.result), R"({"undone":1,"takesEffect":"now"})");
  ASSERT_TRUE(undone.chat);
  EXPECT_EQ(text(*undone.chat), R"({"sid":"s1","text":"Undone: your music volume in Zovuzo, back to how it was"})");
  EXPECT_EQ(owners.calls(), (std::vector<std::string>{"reload mixer", "reload mixer"}));
  EXPECT_EQ(level(), "10");
  const Answer again = user_undo("s1", 1);
  EXPECT_EQ(testing::error_of(again.result), "nothing_to_undo");
  EXPECT_FALSE(again.chat);
}

TEST_F(FixRunsTest, ErrorsAreAnsweredWithoutSettlingOrChat) {
  const Answer done = run("s1", 1, "no.such.op", json::parse("{}").value());
  EXPECT_EQ(testing::error_of(done.result), "unknown_op");
  EXPECT_FALSE(done.chat);
  EXPECT_EQ(fixes.runs().size(), 1u);  // a refused first operation still makes the run
  EXPECT_TRUE(owners.calls().empty());
}

TEST_F(FixRunsTest, OnlyTheNewestEightRunsAreKept) {
  ASSERT_TRUE(run("s0", 1, "app.settings.set", set_args("mixer", "music.level", "40")).result);
  for (int i = 1; i < 8; ++i) ASSERT_TRUE(run("s" + std::to_string(i), 1, "app.info", json::parse("{}").value()).result);
  EXPECT_EQ(fixes.runs().size(), 8u);
  EXPECT_EQ(fixes.runs().front().sid, "s0");
  ASSERT_TRUE(run("s8", 1, "app.info", json::parse("{}").value()).result);
  EXPECT_EQ(fixes.runs().size(), 8u);
  EXPECT_EQ(fixes.runs().front().sid, "s1");
  EXPECT_EQ(testing::error_of(user_undo("s0", 1).result), "nothing_to_undo");
  EXPECT_EQ(level(), "40");
}

TEST_F(FixRunsTest, TheUsersUndoPutsBackAChangeOfAnEarlierRun) {
  ASSERT_TRUE(run("s0", 3, "app.settings.set", set_args("mixer", "music.level", "40")).result);
  ASSERT_TRUE(run("s1", 1, "app.info", json::parse("{}").value()).result);
  const Answer undone = user_undo("s0", 3);
  ASSERT_TRUE(undone.result);
  EXPECT_EQ(text(*undone.chat), R"({"sid":"s0","text":"Undone: your music volume in Zovuzo, back to how it was"})");
  EXPECT_EQ(level(), "10");
  EXPECT_EQ(testing::error_of(user_undo("nobody", 3).result), "nothing_to_undo");
}

TEST(Answer, TakesEffectIsReplacedWhereItStandsOrAdded) {
  const auto step = [](std::string_view value) {
    return Step(Ran{help_fix::Outcome{std::nullopt, json::parse(value).value()}, std::nullopt});
  };
  EXPECT_EQ(text(*answer("s", "x", 1, step(R"({"a":1,"takesEffect":"later","b":2})"), true).result),
            R"({"a":1,"takesEffect":"now","b":2})");
  EXPECT_EQ(text(*answer("s", "x", 1, step(R"({"a":1})"), true).result), R"({"a":1,"takesEffect":"now"})");
  EXPECT_EQ(text(*answer("s", "x", 1, step(R"({"a":1})"), false).result), R"({"a":1})");
  EXPECT_EQ(text(*answer("s", "x", 1, step(R"([1])"), true).result), R"([1])");
}

}  // namespace
}  // namespace help_app
