// How the nickname is presented for each background, shield and battle, as
// the fake renderer sees it.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "renderer/nickname_presentation.hpp"

namespace renderer {
namespace {

using testing::EngineFixture;
using Calls = std::vector<std::string>;

// The tests compare the exact order of the calls the fake renderer logged. log->take() also
// empties the log, so each comparison covers only what happened since the last one, and a bare
// take() drops the calls of the setup.
class NicknamePresentationTest : public EngineFixture {
 protected:
  static Monitor three_d(BackgroundKind kind, const std::string& id, const std::string& text = "Zed") {
    return settings(kind, id, text, NicknameStyle::ThreeD);
  }
};

// The last check gives a complete object followed by a stray x, and that text must be refused.
TEST(NicknameScene, TheBuiltInSceneIsCinematicWithABlackSky) {
  const auto scene = nickname_scene();
  ASSERT_TRUE(scene) << scene.error();
  EXPECT_EQ(scene->name, "nickname");
  EXPECT_EQ(scene->palette, (std::vector<std::string>{"#000000", "#ffffff", "#35e0ff", "#ff3d9a"}));
  EXPECT_TRUE(scene->cinematic());
  EXPECT_TRUE(scene->validate());
  EXPECT_FALSE(scene_from_text(R"({"name":"n","palette":["#000000"]} x)"));
}

// The prewarm comes before set_scene, and the text is sent only once the scene and its pipes are
// there. The flat nickname stays empty, because the world itself draws the text.
TEST_F(NicknamePresentationTest, InACinematicWorldTheWorldShowsTheTextAndTheGlitch) {
  assets.world("cine", testing::kCinematicScene);
  make_engine();
  Monitor monitor = three_d(BackgroundKind::World, "cine");
  monitor.nickname.glitch = true;
  ASSERT_TRUE(apply(monitor));
  EXPECT_EQ(log->take(), (Calls{"prewarm cine", "set_scene cine", "pipes", "text Zed", "wait"}));
  EXPECT_EQ(engine->scene_mode(), SceneMode::WorldCinematic);
  EXPECT_TRUE(engine->effective_glitch());
  EXPECT_FALSE(engine->flat_nickname());
  EXPECT_TRUE(engine->take_errors().empty());
}

// The flat nickname keeps the ThreeD style it was asked for; only the way it is shown changes, and
// the glitch is dropped even though the settings ask for it.
TEST_F(NicknamePresentationTest, AClassicWorldShowsItFlatAndSaysSoOncePerBackgroundChange) {
  assets.world("plain", testing::kPlainScene);
  make_engine();
  const std::vector<std::string> flat_line{"this world cannot show 3D text, the nickname is flat"};
  Monitor monitor = three_d(BackgroundKind::World, "plain");
  monitor.nickname.glitch = true;
  ASSERT_TRUE(apply(monitor));
  EXPECT_EQ(engine->take_errors(), flat_line);
  ASSERT_TRUE(engine->flat_nickname());
  EXPECT_EQ(engine->flat_nickname()->text, "Zed");
  EXPECT_EQ(engine->flat_nickname()->style, NicknameStyle::ThreeD);
  EXPECT_FALSE(engine->effective_glitch());

  // A new text on the same background updates the flat nickname without repeating the message.
  monitor.nickname.text = "Zoe";
  ASSERT_TRUE(apply(monitor));
  EXPECT_TRUE(engine->take_errors().empty());
  EXPECT_EQ(engine->flat_nickname()->text, "Zoe");

  // Leaving the world and coming back counts as a background change, so the message is due again.
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  ASSERT_TRUE(apply(monitor));
  EXPECT_EQ(engine->take_errors(), flat_line);
}

// Going from no background to a loop loads the nickname scene anew, with its prewarm, although the
// scene mode is the same before and after. The loop stays a layer of its own beside the scene.
TEST_F(NicknamePresentationTest, WithoutAWorldTheNicknameSceneLoadsForNoneAndForALoop) {
  add_clip("loops", "sea");
  make_engine();
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  EXPECT_EQ(log->take(), (Calls{"prewarm nickname", "set_scene nickname", "pipes", "text Zed", "wait"}));
  EXPECT_EQ(engine->scene_mode(), SceneMode::NicknameScene);

  ASSERT_TRUE(apply(three_d(BackgroundKind::Loop, "sea")));
  EXPECT_EQ(log->take(), (Calls{"prewarm nickname", "set_scene nickname", "pipes", "text Zed", "wait"}));
  EXPECT_EQ(engine->scene_mode(), SceneMode::NicknameScene);
  EXPECT_NE(engine->loop_layer(), nullptr);
  EXPECT_TRUE(engine->take_errors().empty());
}

// The 3D text is up first, so the shield has to withdraw it: the renderer gets an empty text, and
// the scene mode falls back to None.
TEST_F(NicknamePresentationTest, AShieldShowsNeitherTextNorFlatNickname) {
  add_clip("shields", "cat");
  make_engine();
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  log->take();
  Monitor shielded = three_d(BackgroundKind::None, "");
  shielded.nickname.shield = "cat";
  ASSERT_TRUE(apply(shielded));
  EXPECT_EQ(log->take(), (Calls{"text none", "wait"}));
  EXPECT_EQ(engine->scene_mode(), SceneMode::None);
  EXPECT_FALSE(engine->flat_nickname());
}

// The settings are applied once and never again; the change comes from the battle state, and it is
// the next frame that acts on it. Two battle frames are drawn to show that the text is withdrawn
// on the first and nothing is sent on the second.
TEST_F(NicknamePresentationTest, TheBattleWithdrawsTheTextOnceAndItReturnsWhenTheBattleEnds) {
  make_engine();
  Monitor monitor = three_d(BackgroundKind::None, "");
  monitor.battle = true;
  monitor.nickname_in_battle = false;
  ASSERT_TRUE(apply(monitor));
  log->take();
  stage_overlay::model::BattleState battle;
  battle.active = true;
  engine->set_battle(battle);
  frame(1.0f);
  frame(2.0f);
  EXPECT_EQ(log->take(), (Calls{"text none", "wait"}));
  // Counted after the text is withdrawn, so the next frame shows whether the scene is still
  // rendered during the battle.
  const int renders = log->renders;
  frame(3.0f);
  EXPECT_EQ(log->renders, renders);  // the nickname scene is not drawn meanwhile

  battle.active = false;
  engine->set_battle(battle);
  frame(4.0f);
  EXPECT_EQ(log->take(), (Calls{"text Zed", "wait"}));
  // One more than before: the frame that brings the text back also renders the scene.
  EXPECT_EQ(log->renders, renders + 1);
}

TEST_F(NicknamePresentationTest, AnEmptyTextShowsNothingAndLeavesTheNicknameScene) {
  make_engine();
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  ASSERT_EQ(engine->scene_mode(), SceneMode::NicknameScene);
  log->take();
  Monitor empty = three_d(BackgroundKind::None, "", "");
  // Show is on here, so it is the empty text that hides the nickname.
  empty.nickname.show = true;
  ASSERT_TRUE(apply(empty));
  EXPECT_EQ(engine->scene_mode(), SceneMode::None);
  EXPECT_FALSE(engine->flat_nickname());
  EXPECT_EQ(log->take(), (Calls{"text none", "wait"}));
}

// The first apply may send whatever it needs, and its calls are dropped; the second, with equal
// settings, must leave the log empty. This holds for the 3D style and for the default one.
TEST_F(NicknamePresentationTest, TheSameSettingsTwiceSendNothingTheSecondTime) {
  make_engine();
  for (const Monitor& monitor : {three_d(BackgroundKind::None, ""), settings(BackgroundKind::None, "", "Zed")}) {
    ASSERT_TRUE(apply(monitor));
    log->take();
    ASSERT_TRUE(apply(monitor));
    EXPECT_EQ(log->take(), Calls{});
  }
}

// Unlike a world that cannot show 3D text, a failed nickname scene does not fall back to the flat
// nickname. The renderer's message is queued behind the prefix "nickname scene: ".
TEST_F(NicknamePresentationTest, ANicknameSceneThatFailsShowsNoNicknameAtAll) {
  log->set_scene_errors["nickname"] = "text pipeline: no adapter";
  make_engine();
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"nickname scene: text pipeline: no adapter"});
  EXPECT_EQ(engine->scene_mode(), SceneMode::None);
  EXPECT_FALSE(engine->flat_nickname());
}

TEST_F(NicknamePresentationTest, WarmingIsSilentAndMarksTheSceneWarmedOnceItsPrewarmWorked) {
  make_engine();
  engine->prewarm_nickname(gpu());
  EXPECT_EQ(log->take(), (Calls{"prewarm nickname", "set_scene nickname", "pipes", "text WARM", "wait", "text none",
                                "clear"}));

  // Here the prewarm works and set_scene fails. The scene still counts as warmed, so the later
  // apply goes straight to set_scene.
  log->set_scene_errors["nickname"] = "busy";
  make_engine();
  engine->prewarm_nickname(gpu());
  EXPECT_EQ(log->take(), (Calls{"prewarm nickname", "set_scene nickname", "clear"}));
  EXPECT_TRUE(engine->take_errors().empty());
  log->set_scene_errors.clear();
  ASSERT_TRUE(apply(three_d(BackgroundKind::None, "")));
  EXPECT_EQ(log->take(), (Calls{"set_scene nickname", "pipes", "text Zed", "wait"}));  // warmed: no second prewarm

  // When the prewarm itself fails, warming stops there: no set_scene and nothing to clear.
  log->prewarm_errors["nickname"] = "busy";
  make_engine();
  engine->prewarm_nickname(gpu());
  EXPECT_EQ(log->take(), Calls{"prewarm nickname"});
  EXPECT_TRUE(engine->take_errors().empty());
}

}  // namespace
}  // namespace renderer
