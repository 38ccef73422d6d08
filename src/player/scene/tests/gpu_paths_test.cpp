// One real-size scene through the Composer on G1's compositor over lavapipe
// and on the processor: every part lands in the same place on both paths.
#include <gtest/gtest.h>

#include "gpu/testing/software_driver.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/frame/yuv.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "player/scene/testing/scene_fakes.hpp"

namespace player::scene::testing {
namespace {

// Draws one scene of four differently coloured items twice, through the GPU compositor and on the
// processor, and compares where each colour ends up. Each run's NV12 frame is converted back to
// BGRA, its pixels are sorted by colour, and each colour gets a bounding box and a pixel count.
// Colour is the only thing that tells the items apart, so the four must stay distinct through the
// YUV round trip. The processor run is the yardstick for the GPU run.
constexpr std::uint32_t kW = 1080, kH = 1920;

// Starts inside out, with the minima at the frame size and the maxima at 0, so the first pixel
// sets all four edges. The edges are inclusive: a colour reaching the right side has x1 = 1079.
struct Bounds {
  std::uint32_t x0 = kW, y0 = kH, x1 = 0, y1 = 0;
  std::size_t count = 0;
};

enum class Colour { Red, Green, Blue, White };

// The limits leave gaps, so blended edge pixels match nothing and are skipped. The camera's {230,
// 40, 20} has b = 230, g = 40, r = 20 and reads as Blue. When known is false the returned Red
// means nothing.
Colour colour_of(const std::uint8_t* bgra, bool& known) {
  const int b = bgra[0], g = bgra[1], r = bgra[2];
  known = true;
  if (r > 150 && g < 90 && b < 90) return Colour::Red;
  if (g > 150 && r < 90 && b < 90) return Colour::Green;
  if (b > 150 && r < 90 && g < 90) return Colour::Blue;
  if (r > 200 && g > 200 && b > 200) return Colour::White;
  known = false;
  return Colour::Red;
}

// Where each colour lies in the frame.
std::array<Bounds, 4> bounds_of(const std::vector<std::uint8_t>& nv12) {
  std::vector<std::uint8_t> bgra;
  EXPECT_TRUE(frame::nv12_to_bgra(nv12, kW, kH, bgra));
  std::array<Bounds, 4> out;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      bool known = false;
      const Colour c = colour_of(&bgra[(std::size_t{y} * kW + x) * 4], known);
      if (!known) continue;
      // The enum value is the index, so names[] and cpu[2] in the test depend on the order of
      // Colour.
      Bounds& b = out[static_cast<std::size_t>(c)];
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      ++b.count;
    }
  return out;
}

TEST(ScenePaths, ASceneLandsInTheSamePlaceOnTheGpuAndTheProcessor) {
  gpu::testing::use_software_driver();
  const scenes::Scene scene = scene_of({
      item("pic", "image", {0.05, 0.05, 0.5, 0.2}, R"({"path":"/red.png"})", 30),
      item("anim", "gif", {0.6, 0.1, 0.3, 0.3}, R"({"path":"/green.gif"})"),
      item("label", "text", {0.1, 0.4, 0.8, 0.08}, R"({"text":"HELLO"})"),
      item("cam", "camera", {0.5, 0.5, 0.5, 0.5}, R"({"bg":"green"})"),
  });
  vcam_core::DecodedFrame camera;
  camera.width = 216, camera.height = 384;  // the camera item's own shape: no cover crop on the GPU
  for (std::uint32_t i = 0; i < camera.width * camera.height; ++i) camera.data.insert(camera.data.end(), {230, 40, 20, 255});

  const auto run = [&](bool on_gpu) {
    FakeInputs inputs;
    compose::ComposerOptions options;
    if (on_gpu) options.make_gpu = gpu_compose::make_compositor(gpu::testing::validating_instance());
    compose::Composer composer(std::move(options));
    compose::Studio studio(composer, {});
    composer.update(compose::ShownScene{SceneShow::make(scene, nullptr, nullptr, ShowOptions{.open = inputs.opener()})});
    // The pictures are set only after update(), because making the show is what opens the inputs.
    inputs.states["/red.png"]->show(301, 120, {20, 30, 240, 255});
    inputs.states["/green.gif"]->show(64, 64, {30, 220, 40, 255});
    EXPECT_EQ(composer.ensure_gpu(), on_gpu);
    // The GPU hands out the previous frame: the second call shows the first's inputs.
    for (int i = 0; i < (on_gpu ? 2 : 1); ++i) EXPECT_TRUE(composer.compose({&camera, nullptr, 255, false, false}).value_or(false));
    EXPECT_EQ(composer.gpu_frame_drawn(), on_gpu);
    return bounds_of(composer.nv12());
  };
  const auto gpu = run(true);
  const auto cpu = run(false);
  const char* names[] = {"red picture", "green gif", "blue camera", "white text"};
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(names[c]);
    // Guards the checks below: two empty bounds would agree perfectly, and a zero count would be
    // divided by.
    ASSERT_GT(cpu[c].count, 100u);
    ASSERT_GT(gpu[c].count, 100u);
    EXPECT_NEAR(gpu[c].x0, cpu[c].x0, 3);
    EXPECT_NEAR(gpu[c].y0, cpu[c].y0, 3);
    EXPECT_NEAR(gpu[c].x1, cpu[c].x1, 3);
    EXPECT_NEAR(gpu[c].y1, cpu[c].y1, 3);
    EXPECT_NEAR(static_cast<double>(gpu[c].count) / static_cast<double>(cpu[c].count), 1.0, 0.05);
  }
  // The camera item covers the bottom-right quarter.
  EXPECT_NEAR(cpu[2].x0, 540, 1);
  // 1919 rather than 1920, because y1 is the last row covered.
  EXPECT_NEAR(cpu[2].y1, 1919, 1);
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace
}  // namespace player::scene::testing
