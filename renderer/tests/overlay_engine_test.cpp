// The overlay and the hint inside the stage engine, on lavapipe.
#include <gtest/gtest.h>

#include "renderer/stage_engine.hpp"
#include "stage_gpu.hpp"

namespace renderer {
namespace {

// Stage settings whose only overlay content is a flat nickname on a canvas
// of `width` x `height`.
Monitor nickname_settings(std::uint32_t width, std::uint32_t height, const std::string& text) {
  Monitor monitor;
  // An empty text turns the nickname off, which leaves the overlay with no content to request.
  monitor.nickname.show = !text.empty();
  monitor.nickname.text = text;
  monitor.nickname.style = NicknameStyle::Flat;
  monitor.layout.v = 1;
  monitor.layout.canvas = {width, height, {}};
  return monitor;
}

class OverlayEngineTest : public StageGpuTest {
 protected:
  StageEngine engine(std::uint32_t width, std::uint32_t height) {
    auto made = StageEngine::create(gpu(), width, height, gpu::TextureFormat::Rgba8Unorm, true);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }

  // The target is always 32 x 32, whatever size the engine was made for; the tests look at the
  // engine's own textures, not at these pixels.
  void frame(StageEngine& stage) {
    const gpu::Texture out = target(32, 32);
    auto drawn = stage.frame(gpu(), *out.create_view(), 1.0f);
    ASSERT_TRUE(drawn) << drawn.error();
  }

  // Applies the settings and then draws one frame, so the overlay state is read only after a frame
  // has had the chance to paint it.
  void settle(StageEngine& stage, const Monitor& monitor) {
    ASSERT_TRUE(stage.apply_settings(gpu(), monitor, "/tmp/stage-assets", 0.0f));
    frame(stage);
  }
};

// One engine goes through all the steps, as each check depends on the texture left by the one
// before: a new canvas size must give a new texture, a new text must not.
TEST_F(OverlayEngineTest, TheOverlayTextureFollowsTheCanvasAndANoneRequestHidesIt) {
  StageEngine stage = engine(32, 32);
  frame(stage);
  EXPECT_FALSE(stage.overlay_shown());

  settle(stage, nickname_settings(1920, 1080, "Zed"));
  ASSERT_TRUE(stage.overlay_shown()) << ::testing::PrintToString(stage.take_errors());
  // Held on to so that the later comparisons can tell a new texture from the same one written
  // again.
  const gpu::Texture wide = stage.overlay_texture();
  EXPECT_EQ(wide.label(), "stage overlay");
  EXPECT_EQ(wide.width(), 1920u);
  EXPECT_EQ(wide.height(), 1080u);

  settle(stage, nickname_settings(1080, 1920, "Zed"));
  const gpu::Texture tall = stage.overlay_texture();
  EXPECT_NE(tall, wide);
  EXPECT_EQ(tall.width(), 1080u);
  EXPECT_EQ(tall.height(), 1920u);

  settle(stage, nickname_settings(1080, 1920, "Another"));
  EXPECT_EQ(stage.overlay_texture(), tall);  // same size: written into the same texture
  EXPECT_TRUE(stage.overlay_shown());

  settle(stage, nickname_settings(1080, 1920, ""));
  EXPECT_FALSE(stage.overlay_request());
  EXPECT_FALSE(stage.overlay_shown());
  EXPECT_TRUE(stage.take_errors().empty());
}

// A canvas of width 0 cannot be painted. The overlay was visible before, so this also shows that
// the old picture does not stay up after the error.
TEST_F(OverlayEngineTest, APaintingErrorIsQueuedAndHidesTheOverlay) {
  StageEngine stage = engine(32, 32);
  settle(stage, nickname_settings(1920, 1080, "Zed"));
  ASSERT_TRUE(stage.overlay_shown());
  settle(stage, nickname_settings(0, 1080, "Zed"));
  const auto errors = stage.take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("overlay: ")) << errors[0];
  EXPECT_FALSE(stage.overlay_shown());
}

// The banner is 1280 wide and its height follows the target, cut to a whole number: 1280 * 1920 /
// 1080 = 2275.6 gives 2275, and after the resize 1280 * 1080 / 1920 gives 720.
TEST_F(OverlayEngineTest, TheHintIsANewBannerTextureInTheTargetsShape) {
  StageEngine stage = engine(1080, 1920);
  ASSERT_TRUE(stage.show_hint(gpu()));
  const gpu::Texture first = stage.hint_texture();
  EXPECT_EQ(first.label(), "stage banner");
  EXPECT_EQ(first.width(), 1280u);
  EXPECT_EQ(first.height(), 2275u);
  ASSERT_TRUE(stage.resize(gpu(), 1920, 1080));
  stage.hint_shown = true;
  // Asking again while the hint is already marked as shown still makes a new texture, in the shape
  // of the resized target.
  ASSERT_TRUE(stage.show_hint(gpu()));
  EXPECT_NE(stage.hint_texture(), first);
  EXPECT_EQ(stage.hint_texture().height(), 720u);
  EXPECT_TRUE(stage.take_errors().empty());
}

}  // namespace
}  // namespace renderer
