// The word layer keeps the last built word on screen while a changed one is
// meshed, and hands the text layer a command only when it changed.
#include "renderer/battle3d/word_layer.hpp"

#include <gtest/gtest.h>

#include <set>

namespace renderer::battle3d {
namespace {

// A text layer whose words are built only when the test says so.
class FakeWordText final : public WordText {
 public:
  std::vector<core::text::TextCue> sets;
  int waits = 0;
  int updates = 0;
  std::set<std::string> built;

  void set(const core::text::TextCue& cue) override { sets.push_back(cue); }
  void prepare(const core::text::Text&) override {}
  void wait() override {
    ++waits;
    built.insert(sets.back().text.text);
  }
  void update(const gpu::Gpu&, const core::features::MusicFrame&, const Palette&) override {
    ++updates;
    ready_ = built.contains(sets.back().text.text);
  }
  bool ready() const override { return ready_; }
  void draw_site(const gpu::Gpu&, gpu::CommandEncoder&, const SiteFrame&, TargetSize, const gpu::TextureView&,
                 const gpu::TextureView&) override {}

 private:
  bool ready_ = false;
};

class WordLayerTest : public ::testing::Test {
 protected:
  WordLayerTest() {
    auto text = std::make_unique<FakeWordText>();
    fake = text.get();
    layer.text = std::move(text);
    frame.bar = 7.5f;
  }
  bool update(const char* word, bool sync = false) {
    return update_word_layer(layer, gpu, frame, palette, word_text(word, 2, 0.3f, 0), sync);
  }

  gpu::Gpu gpu;  // the fake draws nothing
  core::features::MusicFrame frame;
  Palette palette{"#ff2d6f", "#2f7bff", "#ffffff", "#ff3344"};
  WordLayer layer;
  FakeWordText* fake = nullptr;
};

TEST_F(WordLayerTest, WithoutReadyWordsItAnswersFalse) {
  EXPECT_FALSE(update("1"));
  ASSERT_EQ(fake->sets.size(), 1u);
  EXPECT_EQ(fake->sets[0].text.text, "1");
  EXPECT_FLOAT_EQ(fake->sets[0].start, 7.5f);  // from the frame's bar, for good
  EXPECT_FALSE(fake->sets[0].release);
  EXPECT_FALSE(update("2"));
}

TEST_F(WordLayerTest, AnUnchangedCommandSetsAndWaitsNothing) {
  EXPECT_TRUE(update("1", true));
  EXPECT_EQ(fake->waits, 1);
  frame.bar = 9;
  EXPECT_TRUE(update("1", true));
  EXPECT_TRUE(update("1"));
  EXPECT_EQ(fake->sets.size(), 1u);
  EXPECT_EQ(fake->waits, 1);
  EXPECT_EQ(fake->updates, 3);
}

TEST_F(WordLayerTest, AWordStartedAheadIsSetOnceAndWaitedForByItsUpdate) {
  const core::text::Text one = word_text("1", 2, 0.3f, 0);
  EXPECT_TRUE(start_word_layer(layer, frame, one));
  EXPECT_FALSE(start_word_layer(layer, frame, one)) << "unchanged";
  EXPECT_EQ(fake->waits, 0) << "starting never blocks";
  EXPECT_TRUE(update("1", true));
  EXPECT_EQ(fake->sets.size(), 1u);
  EXPECT_EQ(fake->waits, 1);
  EXPECT_TRUE(update("1", true));
  EXPECT_EQ(fake->waits, 1) << "its meshes were waited for already";
}

TEST_F(WordLayerTest, ANewCommandNotYetBuiltKeepsThePreviousWords) {
  fake->built.insert("1");
  EXPECT_TRUE(update("1"));
  frame.bar = 9;
  EXPECT_TRUE(update("2"));  // "1" still shows
  ASSERT_EQ(fake->sets.size(), 4u);
  EXPECT_EQ(fake->sets[1].text.text, "2");
  EXPECT_EQ(fake->sets[2].text.text, "1");
  EXPECT_FLOAT_EQ(fake->sets[2].start, 7.5f);  // the old word keeps its cue
  EXPECT_EQ(fake->sets[3].text.text, "2");     // and the new one goes on building
  EXPECT_FLOAT_EQ(fake->sets[3].start, 9);
  ASSERT_TRUE(layer.last_ready);
  EXPECT_EQ(layer.last_ready->text.text, "1");

  fake->built.insert("2");
  EXPECT_TRUE(update("2"));
  EXPECT_EQ(fake->sets.size(), 4u);
  EXPECT_EQ(layer.last_ready->text.text, "2");
}

}  // namespace
}  // namespace renderer::battle3d
