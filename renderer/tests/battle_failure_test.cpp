// The 3-D battle scene of the stage engine over a world (fake renderer, on
// lavapipe) when it fails: a scene that cannot be made, or whose frame fails,
// is reported once and left for that battle, and the next battle is drawn by
// a new scene.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.hpp"

namespace renderer {
namespace {

using testing::EngineFixture;
using testing::kPlainScene;
namespace model = stage_overlay::model;

// Words that are always built and count their drawings; `broken` ones record
// a pass the GPU layer refuses, so the scene's frame fails.
class CountedWords final : public battle3d::WordText {
 public:
  CountedWords(bool broken, int& drawn) : broken_(broken), drawn_(drawn) {}

  void set(const core::text::TextCue&) override {}
  void prepare(const core::text::Text&) override {}
  void wait() override {}
  void update(const gpu::Gpu&, const core::features::MusicFrame&, const battle3d::Palette&) override {}
  bool ready() const override { return true; }
  void draw_site(const gpu::Gpu&, gpu::CommandEncoder& encoder, const battle3d::SiteFrame&, battle3d::TargetSize,
                 const gpu::TextureView&, const gpu::TextureView&) override {
    ++drawn_;
    if (broken_) encoder.begin_render_pass({"no attachments", {}}).end();
  }

 private:
  bool broken_;
  int& drawn_;
};

enum class Made { Not, Broken, Whole };

class BattleFailureTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine();
    assets.world("calm", kPlainScene);
    Monitor monitor = settings(BackgroundKind::World, "calm");
    monitor.battle = true;
    monitor.battle_style = BattleStyle::ThreeD;
    model::Element score;
    score.id = "score";
    score.kind = model::Kind::Score;
    score.x = 0.1f, score.y = 0.1f, score.w = 0.8f, score.h = 0.3f;
    score.visible = true;
    monitor.layout.elements.push_back(score);
    ASSERT_TRUE(apply(monitor));
    engine->take_errors();
    engine->make_battle_scenes_with(
        [this](const gpu::Gpu& gpu) -> std::expected<std::unique_ptr<battle3d::BattleScene>, std::string> {
          ++made;
          const Made next = plan.empty() ? Made::Whole : plan.front();
          if (!plan.empty()) plan.pop_front();
          if (next == Made::Not) return std::unexpected(std::string("no scene here"));
          battle3d::BattleScene::Options options;
          options.fetch = [](const std::string&) { return std::nullopt; };
          options.word_text = [this, broken = next == Made::Broken] {
            return std::make_unique<CountedWords>(broken, drawn);
          };
          return battle3d::BattleScene::create(gpu, std::move(options));
        });
  }

  void battle(const std::string& id) {
    model::BattleState state;
    state.active = true;
    state.battle_id = id;
    model::Team team;
    team.side = model::Side::Left;
    team.score = 10;
    state.teams = {team};
    engine->set_battle(state);
  }

  std::deque<Made> plan;  // the scenes made, in order; then whole ones
  int made = 0;
  int drawn = 0;  // word drawings of every scene
};

TEST_F(BattleFailureTest, AFailedSceneIsLeftForItsBattleAndTheNextBattleIsDrawn) {
  struct Step {
    const char* battle;
    int made;                         // scenes asked for by then
    std::vector<std::string> errors;  // reported in the step's three frames
    bool drawn;                       // words were drawn in its last frame
  };
  const Step steps[] = {
      {"b1", 1, {"battle scene: no scene here"}, false},
      {"b2", 2, {"battle scene: stage battle: begin_render_pass: no attachments"}, false},  // its first frame fails
      {"b3", 3, {}, true},  // drawn frame after frame by the one scene
  };
  plan = {Made::Not, Made::Broken, Made::Whole};
  float t = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.battle);
    battle(step.battle);
    std::vector<std::string> errors;
    int drawn_before_last = 0;
    for (int i = 0; i < 3; ++i) {
      drawn_before_last = drawn;
      frame(t += 0.1f);
      for (std::string& error : engine->take_errors()) errors.push_back(std::move(error));
    }
    EXPECT_EQ(made, step.made);
    EXPECT_EQ(errors, step.errors);
    EXPECT_EQ(drawn > drawn_before_last, step.drawn);
  }
}

TEST_F(BattleFailureTest, TheSameBattleIsTriedAgainOnceItWasNotShownMeanwhile) {
  plan = {Made::Not};
  battle("b1");
  frame(0.1f);
  frame(0.2f);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(engine->take_errors(), std::vector<std::string>{"battle scene: no scene here"});
  model::BattleState over;
  over.battle_id = "b1";  // not active: no 3-D battle is due
  engine->set_battle(over);
  frame(0.3f);
  battle("b1");
  frame(0.4f);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(engine->take_errors().empty());
  EXPECT_GT(drawn, 0);
}

}  // namespace
}  // namespace renderer
