// The order in which settings are committed and what survives each failure,
// with a fake renderer and fake video files.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "renderer/video/video_layer.hpp"

namespace renderer {
namespace {

using testing::EngineFixture;
using testing::kCinematicScene;
using testing::kPlainScene;

// Applies monitor settings to an engine fed by fake worlds and clips, then reads what the engine
// ended up holding: committed settings, background key, loop or shield layer, scene mode and
// errors. A world succeeds or fails inside `apply`, which returns the verdict. A loop is opened
// apart from the caller and its settings are committed once it has opened, while a shield that
// fails later does not undo the settings that named it. `take_errors` and `log->take` empty what
// they return, so a check on them covers just the steps since the last take.
class SettingsCommitTest : public EngineFixture {};

TEST_F(SettingsCommitTest, SettingsForALoopThatIsStillOpeningWaitForItAndOnlyTheNewestIsCommitted) {
  add_clip("loops", "sea", {.held = true});
  make_engine(false);
  ASSERT_TRUE(apply(settings(BackgroundKind::None, "", "Before")));
  Monitor first = settings(BackgroundKind::Loop, "sea", "First");
  Monitor second = settings(BackgroundKind::Loop, "sea", "Second");
  // Makes the two messages differ in more than the nickname, so the comparison of the whole
  // settings at the end would notice a mix of both.
  second.mirror = true;
  EXPECT_TRUE(apply(first));
  // The second settings must come while the opener is held at the gate. Without this wait they
  // could be applied before the opening had begun, and the test would not show that a running
  // opening is shared.
  ASSERT_TRUE(videos.gate.arrived(1));
  EXPECT_TRUE(apply(second));
  EXPECT_TRUE(engine->loop_pending());
  EXPECT_EQ(engine->committed_settings()->nickname.text, "Before");  // the old stage stays meanwhile
  EXPECT_EQ(engine->background_key()->kind, BackgroundKind::None);

  videos.gate.open();
  // The opener finishes on its own thread at a moment the test cannot know, so the engine is
  // polled until the answer has arrived, not just once.
  ASSERT_TRUE(testing::eventually([&] {
    engine->poll_loop(gpu(), 1.0f);
    return !engine->loop_pending();
  }));
  EXPECT_EQ(engine->committed_settings(), second);
  EXPECT_NE(engine->loop_layer(), nullptr);
  EXPECT_EQ(engine->background_key()->id, "sea");
  // One entry for two messages: the second names the same loop, so it joins the opening under way
  // and starts no other.
  EXPECT_EQ(videos.opened(), std::vector<std::string>{"sea.mp4"});
  EXPECT_TRUE(engine->take_errors().empty());
}

TEST_F(SettingsCommitTest, ALoopThatDoesNotOpenKeepsTheOldBackgroundAndSettings) {
  const std::string unreadable = "cannot read media: Invalid data found when processing input";
  add_clip("loops", "broken", {.open_error = unreadable});
  // No height is given here, yet the expected text says 4097x36: 36 is the height a fake clip has
  // by default.
  add_clip("loops", "huge", {.width = 4097});
  make_engine();
  const Monitor before = settings(BackgroundKind::None, "", "Before");
  ASSERT_TRUE(apply(before));

  // All four ids run on one engine, so a round also shows that the failure before it left nothing
  // behind. The first two clips exist and fail on opening or on their size; the last two have no
  // clip at all and differ in whether the id itself is acceptable.
  for (const auto& [id, error] : {std::pair<std::string, std::string>{"broken", unreadable},
                                  {"huge", "loop size 4097x36 is not supported"},
                                  {"gone", "loop gone is not installed"},
                                  {"bad id", "bad loop id"}}) {
    apply(settings(BackgroundKind::Loop, id, "After"));
    EXPECT_EQ(engine->take_errors(), std::vector<std::string>{error});
    EXPECT_EQ(engine->committed_settings(), before) << id;
    EXPECT_EQ(engine->background_key()->kind, BackgroundKind::None) << id;
    EXPECT_EQ(engine->loop_layer(), nullptr) << id;
  }
}

TEST_F(SettingsCommitTest, AnOpenerThatEndsWithoutAnAnswerIsReported) {
  // The loop and the shield share an id but lie in different folders, so they are two separate
  // clips.
  add_clip("loops", "lost", {.vanishes = true});
  add_clip("shields", "lost", {.vanishes = true});
  make_engine();
  const Monitor before = settings(BackgroundKind::None, "", "Zed");
  ASSERT_TRUE(apply(before));
  // True although the loop never opens: the settings were accepted to wait for it. The failure
  // shows in the error and in the unchanged committed settings.
  EXPECT_TRUE(apply(settings(BackgroundKind::Loop, "lost")));
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"the loop did not open"});
  EXPECT_EQ(engine->committed_settings(), before);

  Monitor shielded = before;
  shielded.nickname.shield = "lost";
  ASSERT_TRUE(apply(shielded));
  // The shield's outcome is collected by a frame, so the error is looked for after one has been
  // drawn.
  frame(1.0f);
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"shield: did not open"});
  EXPECT_TRUE(engine->flat_nickname());
}

TEST_F(SettingsCommitTest, ALoopReplacedWhileItOpensIsClosedWhenItsOpenerAnswers) {
  add_clip("loops", "sea", {.held = true});
  make_engine(false);
  ASSERT_TRUE(apply(settings(BackgroundKind::Loop, "sea")));
  // Makes sure the opener is truly at work when its loop is replaced; otherwise there might be no
  // late answer to throw away.
  ASSERT_TRUE(videos.gate.arrived(1));
  ASSERT_TRUE(apply(settings(BackgroundKind::None, "")));
  EXPECT_FALSE(engine->loop_pending());
  videos.gate.open();
  frame(1.0f);
  // The opened video is closed on the opener's thread, as no one takes it.
  EXPECT_TRUE(testing::eventually([&] { return videos.made_sources() == 1 && videos.open_sources() == 0; }));
  // The late answer must neither put the loop on the stage nor change the key, and a loop nobody
  // wants any more is no error.
  EXPECT_EQ(engine->loop_layer(), nullptr);
  EXPECT_EQ(engine->background_key()->kind, BackgroundKind::None);
  EXPECT_TRUE(engine->take_errors().empty());
}

TEST_F(SettingsCommitTest, AWorldWhoseSceneCannotBeSetLeavesNoSceneAndForgetsTheBackground) {
  assets.world("calm", kPlainScene);
  // The world's id is `stormy` but the scene inside is named `storm`. The renderer's errors and
  // log go by the scene name, while the engine's error starts with the world's id.
  assets.world("stormy", R"({"name":"storm","palette":["#000000","#ffffff"]})");
  log->set_scene_errors["storm"] = "model storm.glb: not found";
  make_engine();
  const Monitor calm = settings(BackgroundKind::World, "calm", "Zed");
  ASSERT_TRUE(apply(calm));
  EXPECT_EQ(engine->scene_mode(), SceneMode::WorldClassic);
  // Drops the calls made for the calm world, so the exact list checked below holds the failed
  // attempt alone.
  log->take();

  EXPECT_FALSE(apply(settings(BackgroundKind::World, "stormy", "Other")));
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"world stormy: model storm.glb: not found"});
  // By the time the renderer refuses the scene the old one is gone, so the engine must not claim
  // to show either. The empty key is what lets the same calm settings load their world again
  // below.
  EXPECT_EQ(engine->scene_mode(), SceneMode::None);
  EXPECT_FALSE(engine->background_key());
  EXPECT_EQ(engine->committed_settings(), calm);  // nothing else of the message was applied
  EXPECT_EQ(log->take(), (std::vector<std::string>{"prewarm storm", "set_scene storm"}));

  // Without a current background the same world is loaded again from the start.
  ASSERT_TRUE(apply(calm));
  EXPECT_EQ(engine->scene_mode(), SceneMode::WorldClassic);
  EXPECT_EQ(log->take().front(), "prewarm plain");
}

TEST_F(SettingsCommitTest, AWorldThatCannotBeWarmedIsStillShownWithOneError) {
  assets.world("cine", kCinematicScene);
  log->prewarm_errors["cine"] = "pipeline: out of memory";
  make_engine();
  // Warming only prepares the scene, so its failure is reported but does not refuse the world:
  // `set_scene` still follows in the log and the call returns true.
  EXPECT_TRUE(apply(settings(BackgroundKind::World, "cine")));
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"world cine prewarm: pipeline: out of memory"});
  EXPECT_EQ(engine->scene_mode(), SceneMode::WorldCinematic);
  EXPECT_EQ(log->take(), (std::vector<std::string>{"prewarm cine", "set_scene cine", "pipes", "text none", "wait"}));
}

// The renderer is told the settings' assets folder, so that no search for
// a shared file from an installed world goes above it.
TEST_F(SettingsCommitTest, TheRendererIsToldTheAssetsFolderOfTheSettings) {
  assets.world("cine", kCinematicScene);
  make_engine();
  // Nothing is set by making the engine; the folder arrives with the settings that load a world.
  EXPECT_FALSE(log->assets_folder);
  ASSERT_TRUE(apply(settings(BackgroundKind::World, "cine")));
  EXPECT_EQ(log->assets_folder, assets.root());
}

TEST_F(SettingsCommitTest, AMissingWorldIsRefusedAndTheStageKeepsItsLoop) {
  add_clip("loops", "sea");
  make_engine();
  const Monitor sea = settings(BackgroundKind::Loop, "sea");
  ASSERT_TRUE(apply(sea));
  // Kept to compare addresses later: the same layer must still be there, not a second one opened
  // from the same clip.
  const video::VideoLayer* loop = engine->loop_layer();
  ASSERT_NE(loop, nullptr);
  // A world that is not installed is found out before the stage is touched, so the loop goes on. A
  // scene that fails while being set comes too late for that and leaves the stage empty.
  EXPECT_FALSE(apply(settings(BackgroundKind::World, "gone")));
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"world gone is not installed"});
  EXPECT_EQ(engine->loop_layer(), loop);
  EXPECT_EQ(engine->committed_settings(), sea);
}

TEST(LoopPosition, TheVideoLoopsForGoodAndAVideoWithoutLengthStaysOnItsFirstFrame) {
  // Lengths count 100 ns ticks, so 100'000'000 is 10 s. Started at 3 and asked at 28, the loop has
  // run 25 s, and 25 modulo 10 gives 5. A time before the start gives 0, as does exactly one full
  // length. Length 0 gives 0 at any time, since there is nothing to divide by.
  const struct {
    std::int64_t duration_100ns;
    float start, t;
    double position;
  } cases[] = {
      {100'000'000, 0.0f, 25.0f, 5.0}, {100'000'000, 3.0f, 28.0f, 5.0}, {100'000'000, 4.0f, 2.0f, 0.0},
      {100'000'000, 0.0f, 10.0f, 0.0}, {0, 0.0f, 25.0f, 0.0},           {0, 1.0f, 1e6f, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(video::loop_position(c.duration_100ns, c.start, c.t), c.position, 1e-4) << c.start << " " << c.t;
}

TEST_F(SettingsCommitTest, ALoopsTimeBeginsWithItsFirstFrameShown) {
  add_clip("loops", "ten");
  add_clip("loops", "still", {.duration_100ns = 0});
  make_engine();
  ASSERT_TRUE(apply(settings(BackgroundKind::Loop, "ten"), 1.0f));
  frame(3.0f);   // the first frame shown: position 0 from here on
  frame(28.0f);  // 25 s later in a 10 s loop: 5 s in, too far to play through
  // 28 - 3 = 25 s, which is 5 s into the loop, or 50'000'000 ticks. Counting from the settings at
  // 1.0 would give 27 s and a seek to 70'000'000.
  EXPECT_EQ(videos.seeks(), std::vector<std::int64_t>{50'000'000});
  ASSERT_NE(engine->loop_layer()->shown_size(), std::nullopt);
  EXPECT_EQ(engine->loop_layer()->picture_texture().label(), "stage loop");

  ASSERT_TRUE(apply(settings(BackgroundKind::Loop, "still")));
  frame(30.0f);
  frame(90.0f);
  EXPECT_EQ(videos.seeks(), std::vector<std::int64_t>{50'000'000});  // a still video stays on its first frame
  EXPECT_TRUE(engine->take_errors().empty());
}

TEST_F(SettingsCommitTest, ALoopThatFailsWhilePlayingIsDroppedAndTheSameSettingsDoNotReopenIt) {
  // This clip opens normally and fails when a frame is decoded, so its settings are already
  // committed when the error comes.
  add_clip("loops", "broken", {.frame_error = "bad slice"});
  make_engine();
  const Monitor monitor = settings(BackgroundKind::Loop, "broken");
  ASSERT_TRUE(apply(monitor));
  frame(1.0f);
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"video decode: bad slice"});
  EXPECT_EQ(engine->loop_layer(), nullptr);
  // The key outlives the layer. It makes the same settings look like no change of background, so
  // the broken file is not opened again and does not fail anew with each message.
  EXPECT_EQ(engine->background_key()->id, "broken");
  ASSERT_TRUE(apply(monitor));
  EXPECT_EQ(engine->loop_layer(), nullptr);
  EXPECT_EQ(videos.opened().size(), 1u);
}

TEST_F(SettingsCommitTest, AShieldThatFailsGivesWayToTheNicknameAndIsNotTriedAgain) {
  add_clip("shields", "broken", {.open_error = "cannot read media: End of file"});
  add_clip("shields", "good");
  make_engine();
  Monitor monitor = settings(BackgroundKind::None, "", "Zed");
  monitor.nickname.shield = "broken";
  ASSERT_TRUE(apply(monitor));
  EXPECT_TRUE(engine->shield_opening());
  EXPECT_FALSE(engine->flat_nickname());  // the shield takes the nickname's place

  frame(1.0f);
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"shield: cannot read media: End of file"});
  EXPECT_FALSE(engine->shield_opening());
  ASSERT_TRUE(engine->flat_nickname());
  EXPECT_EQ(engine->flat_nickname()->text, "Zed");

  // The failed id is remembered: the same settings start no opening, the nickname stays, and the
  // list of opened files does not grow. A different id, as below, is tried at once.
  ASSERT_TRUE(apply(monitor));
  EXPECT_FALSE(engine->shield_opening());
  EXPECT_TRUE(engine->flat_nickname());
  EXPECT_EQ(videos.opened(), std::vector<std::string>{"broken.mp4"});

  monitor.nickname.shield = "good";
  ASSERT_TRUE(apply(monitor));
  EXPECT_TRUE(engine->shield_opening());
  frame(2.0f);
  ASSERT_NE(engine->shield_layer(), nullptr);
  EXPECT_EQ(engine->shield_layer()->picture_texture().label(), "stage shield");
  EXPECT_NE(engine->shield_layer()->shown_size(), std::nullopt);  // advanced in the frame it opened
  EXPECT_FALSE(engine->flat_nickname());
  EXPECT_TRUE(engine->take_errors().empty());
}

TEST_F(SettingsCommitTest, AShieldThatFailsWhilePlayingOrIsTooLargeIsRefusedTheSameWay) {
  const std::string undecodable = "decode failed: Invalid data found when processing input";
  add_clip("shields", "failing", {.frame_error = undecodable});
  add_clip("shields", "wide", {.width = 5000});
  make_engine();
  // The first clip opens and fails on decoding, the second is refused for its size, and one frame
  // is enough to report either. The size text says "loop" for shields too; the `shield: ` prefix
  // tells them apart. Each round names a new id, so the memory of a failed shield does not get in
  // the way.
  for (const auto& [id, error] : {std::pair<std::string, std::string>{"failing", "video decode: " + undecodable},
                                  {"wide", "loop size 5000x36 is not supported"}}) {
    Monitor monitor = settings(BackgroundKind::None, "", "Zed");
    monitor.nickname.shield = id;
    ASSERT_TRUE(apply(monitor));
    frame(1.0f);
    EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"shield: " + error}) << id;
    EXPECT_EQ(engine->shield_layer(), nullptr);
    EXPECT_TRUE(engine->flat_nickname()) << id;
  }
}

}  // namespace
}  // namespace renderer
