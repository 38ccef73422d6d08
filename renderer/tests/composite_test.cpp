// The stage composite on lavapipe, with test pictures bound to its layers.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "renderer/composite.hpp"
#include "renderer/stage.hpp"
#include "renderer/stage_engine.hpp"
#include "stage_gpu.hpp"

namespace renderer {
namespace {

// Pixels are packed as red, green, blue, alpha from the highest byte down.
constexpr std::uint32_t kWhite = 0xffffffff, kBlack = 0x000000ff, kRed = 0xff0000ff, kBlue = 0x0000ffff;

// Channels within 2 of each other (filtering and rounding).
::testing::AssertionResult near(std::uint32_t got, std::uint32_t want) {
  for (int shift : {24, 16, 8, 0}) {
    // The channels are turned into signed ints so that a smaller `got` gives a negative difference
    // instead of wrapping.
    const int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((want >> shift) & 0xff);
    if (std::abs(a - b) > 2) return ::testing::AssertionFailure() << fmt::format("{:08x} is not {:08x}", got, want);
  }
  return ::testing::AssertionSuccess();
}

// The alpha mode travels in the record as a float. A layer without a record is not drawn, so tests
// fill in only the slots they need.
Layer layer_with(std::uint32_t alpha) {
  Layer layer;
  layer.alpha = static_cast<float>(alpha);
  return layer;
}

// Runs the composite alone, without an engine. A test binds pictures to slots, fills the matching
// layer records and compares the pixels that `draw` reads back.
class CompositeTest : public StageGpuTest {
 protected:
  // The base class has to run first, since the composite is created on the device it sets up.
  void SetUp() override {
    StageGpuTest::SetUp();
    auto made = Composite::create(gpu().device, gpu::TextureFormat::Rgba8Unorm);
    ASSERT_TRUE(made) << made.error();
    composite_ = std::move(*made);
  }

  // The view is stored in the fixture, so it lives on after this call, through the later draws of
  // the test.
  void bind(LayerSlot slot, const gpu::Texture& texture) {
    views_.push_back(*texture.create_view());
    ASSERT_TRUE(composite_.bind(gpu().device, slot, views_.back()));
  }

  // Each call draws into a fresh target, so nothing carries over from an earlier draw except the
  // bound pictures. The commands must be submitted before the pixels are read back, row by row.
  std::vector<std::uint32_t> draw(std::uint32_t width, std::uint32_t height, const LayerRecords& layers) {
    const gpu::Texture out = target(width, height);
    const gpu::TextureView view = *out.create_view();
    gpu::CommandEncoder encoder = gpu().device.create_command_encoder();
    EXPECT_TRUE(composite_.encode(gpu().queue, encoder, view, layers));
    auto commands = encoder.finish();
    EXPECT_TRUE(commands);
    EXPECT_TRUE(gpu().queue.submit(*commands));
    return pixels(out);
  }

  Composite composite_;
  std::vector<gpu::TextureView> views_;
};

// Each result is the layer's colour plus white times (1 - alpha). For brightness, 0x643200 has its
// largest channel at 100, so 155 of the white remains: 255, 205, 155, or 0xffcd9b. For
// premultiplied alpha 128, 127 remains: 64 + 127 = 191, or 0xbf, in red and 0x7f elsewhere.
TEST_F(CompositeTest, AlphaModesOverAWhiteLayer) {
  struct Case {
    const char* name;
    std::uint32_t texel;
    std::uint32_t alpha;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"opaque ignores the picture's alpha", 0xc8643200, kAlphaOpaque, 0xc86432ff},
      {"brightest channel is the alpha", 0x64320000, kAlphaBrightest, 0xffcd9bff},
      {"black is transparent by brightness", 0x000000ff, kAlphaBrightest, kWhite},
      {"premultiplied alpha is taken as it is", 0x40000080, kAlphaPremultiplied, 0xbf7f7fff},
      {"the key colour is keyed out", 0x00d933ff, kAlphaGreenKey, kWhite},
      {"grey stays opaque and unchanged", 0x808080ff, kAlphaGreenKey, 0x808080ff},
      {"a colour far from green stays", 0xc83232ff, kAlphaGreenKey, 0xc83232ff},
  };
  // The white layer lies below the tested one, so any transparency shows as added white.
  bind(LayerSlot::Loop, picture(1, 1, {kWhite}));
  for (const Case& c : cases) {
    bind(LayerSlot::Engine, picture(1, 1, {c.texel}));
    LayerRecords layers;
    layers[0] = layer_with(kAlphaOpaque);
    layers[1] = layer_with(c.alpha);
    EXPECT_TRUE(near(draw(2, 2, layers)[3], c.want)) << c.name;
  }
}

TEST_F(CompositeTest, MirrorFlipsLeftAndRight) {
  // The picture is as wide as the target, so each pixel samples the middle of one texel and the
  // colours do not mix.
  bind(LayerSlot::Overlay, picture(2, 1, {kRed, kBlue}));
  for (const bool mirror : {false, true}) {
    LayerRecords layers;
    layers[3] = layer_with(kAlphaOpaque);
    layers[3]->mirror = mirror ? 1.0f : 0.0f;
    const auto got = draw(2, 1, layers);
    EXPECT_TRUE(near(got[0], mirror ? kBlue : kRed)) << mirror;
    EXPECT_TRUE(near(got[1], mirror ? kRed : kBlue)) << mirror;
  }
}

TEST_F(CompositeTest, ScaleShrinksAroundTheCentreAndPadClipsTheRest) {
  bind(LayerSlot::Loop, picture(1, 1, {kWhite}));
  bind(LayerSlot::Shield, picture(1, 1, {kRed}));
  for (const bool pad : {false, true}) {
    LayerRecords layers;
    layers[0] = layer_with(kAlphaOpaque);
    layers[2] = layer_with(kAlphaOpaque);
    layers[2]->scale = {2, 2};
    layers[2]->pad = {pad ? 1.0f : 0.0f, 0};
    const auto got = draw(4, 4, layers);
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 4; ++x) {
        const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        // Without pad the edge texels stretch over the whole target.
        EXPECT_TRUE(near(got[y * 4 + x], inside || !pad ? kRed : kWhite)) << x << "," << y << " pad " << pad;
      }
    }
  }
}

TEST_F(CompositeTest, LayersStackInSlotOrderAndOnlyDrawnOnesShow) {
  const std::uint32_t colours[kLayerCount] = {0x102030ff, 0x405060ff, 0x708090ff, 0xa0b0c0ff, 0xd0e0f0ff};
  // Every slot is bound from the start, but only those up to `top` get a record. A layer that was
  // drawn without its record would show its colour on top.
  for (std::size_t i = 0; i < kLayerCount; ++i) bind(static_cast<LayerSlot>(i), picture(1, 1, {colours[i]}));
  for (std::size_t top = 0; top < kLayerCount; ++top) {
    LayerRecords layers;
    for (std::size_t i = 0; i <= top; ++i) layers[i] = layer_with(kAlphaOpaque);
    EXPECT_TRUE(near(draw(1, 1, layers)[0], colours[top])) << top;
  }
  LayerRecords below_only;
  below_only[0] = layer_with(kAlphaOpaque);
  // The record is still there, so it is the missing picture alone that keeps the layer from being
  // drawn.
  composite_.unbind(LayerSlot::Loop);
  EXPECT_TRUE(near(draw(1, 1, below_only)[0], kBlack)) << "an unbound layer is not drawn";
}

TEST_F(CompositeTest, AnEmptyStageIsOpaqueBlack) {
  for (std::uint32_t pixel : draw(3, 2, LayerRecords{})) EXPECT_EQ(pixel, kBlack);
}

// Tests the stage as a whole, with settings, resizing and error reporting around the composite.
// The engine is small so that every pixel can be compared.
class StageEngineTest : public StageGpuTest {
 protected:
  StageEngine engine(std::uint32_t width = 4, std::uint32_t height = 2) {
    auto made = StageEngine::create(gpu(), width, height, gpu::TextureFormat::Rgba8Unorm, false);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }
  static Monitor with_background(BackgroundKind kind, std::string id = "") {
    Monitor monitor;
    monitor.background = {kind, std::move(id)};
    return monitor;
  }
};

TEST_F(StageEngineTest, FramesWithoutABackgroundAreOpaqueBlackAlsoAfterAResize) {
  StageEngine stage = engine();
  ASSERT_TRUE(stage.apply_settings(gpu(), with_background(BackgroundKind::None), "/assets", 0));
  // The first size equals the one at creation and the second really changes it, so both kinds of
  // resize are covered.
  for (const auto& [width, height] : {std::pair{4u, 2u}, std::pair{3u, 5u}}) {
    ASSERT_TRUE(stage.resize(gpu(), width, height));
    const gpu::Texture out = target(width, height);
    ASSERT_TRUE(stage.frame(gpu(), *out.create_view(), 1.0f));
    for (std::uint32_t pixel : pixels(out)) EXPECT_EQ(pixel, kBlack);
  }
  EXPECT_TRUE(stage.take_errors().empty());
}

// A size the device cannot hold fails the 3-D renderer: the stage reports it
// as the renderer's error, at its creation and among its errors after a
// resize, and goes on drawing at its old size.
TEST_F(StageEngineTest, ARendererSizeTheDeviceCannotHoldIsTheStagesError) {
  // One past the device's own limit, so the size is refused whatever device runs the test.
  const std::uint32_t too_wide = gpu().device.limits().max_texture_dimension_2d + 1;
  const auto refused = StageEngine::create(gpu(), too_wide, 2, gpu::TextureFormat::Rgba8Unorm, false);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("renderer: ")) << refused.error();

  // This stage's `resize` gives no result to check, so the failure has to be picked up through
  // `take_errors`. Taking the errors empties the list: one entry after the resize, none after the
  // next frame.
  auto stage = engine_stage()(gpu(), {4, 2}, gpu::TextureFormat::Rgba8Unorm);
  ASSERT_TRUE(stage) << stage.error();
  (*stage)->resize(gpu(), {too_wide, 2});
  const std::vector<std::string> errors = (*stage)->take_errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("renderer: ")) << errors[0];
  // The target keeps the old 4 by 2 size, since the refused resize must not have changed what the
  // stage draws.
  const gpu::Texture out = target(4, 2);
  (*stage)->frame(gpu(), *out.create_view(), 1.0f);
  EXPECT_TRUE((*stage)->take_errors().empty());
  for (std::uint32_t pixel : pixels(out)) EXPECT_EQ(pixel, kBlack);
}

TEST_F(StageEngineTest, TheThreeDRendererDrawsAnEmptyStageOpaqueBlackAndTimesOnDemand) {
  StageEngine stage = engine(5, 3);
  // The renderer draws straight into this target, without the composite. CopySrc is needed to read
  // the pixels back; black has the same bytes in sRGB as in a linear format.
  auto out = gpu().device.create_texture(
      {"test target", {5, 3, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8UnormSrgb,
       gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc});
  ASSERT_TRUE(out);
  ASSERT_TRUE(stage.renderer().render(gpu(), core::features::MusicFrame{}, *out->create_view()));
  for (std::uint32_t pixel : pixels(*out)) EXPECT_EQ(pixel, kBlack);
  // Timing is off until asked for. The pointer is null while it is off, so callers must check it,
  // and must fetch it again after a switch.
  EXPECT_EQ(stage.renderer().cine_timing(), nullptr);
  ASSERT_TRUE(stage.renderer().set_cine_timing(gpu(), true));
  EXPECT_NE(stage.renderer().cine_timing(), nullptr);
  ASSERT_TRUE(stage.renderer().set_cine_timing(gpu(), false));
  EXPECT_EQ(stage.renderer().cine_timing(), nullptr);
}

TEST_F(StageEngineTest, LoopsAndWorldsAreRefusedAndChangeNothing) {
  StageEngine stage = engine();
  Monitor first = with_background(BackgroundKind::None);
  // Mirroring makes these settings differ from the defaults, so the later comparison shows that
  // the earlier settings were kept and not reset.
  first.mirror = true;
  ASSERT_TRUE(stage.apply_settings(gpu(), first, "/assets", 0));
  EXPECT_FALSE(stage.apply_settings(gpu(), with_background(BackgroundKind::Loop, "sunset"), "/assets", 0));
  EXPECT_FALSE(stage.apply_settings(gpu(), with_background(BackgroundKind::World, "city.v2"), "/assets", 0));
  // Both refusals are collected in the order they happened. Reading them clears the list, so the
  // last check finds it empty.
  EXPECT_EQ(stage.take_errors(), (std::vector<std::string>{"loop sunset is not installed",
                                                           "world city.v2 is not installed"}));
  EXPECT_EQ(stage.committed_settings(), first);
  EXPECT_EQ(stage.scene_mode(), SceneMode::None);
  EXPECT_TRUE(stage.take_errors().empty());
}

}  // namespace
}  // namespace renderer
