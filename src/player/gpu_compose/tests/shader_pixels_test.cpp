// The compositor's shaders against the processor's own functions: the green
// key pixel by pixel, and the look's placement and colour steps.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "camcore/surface.hpp"
#include "gpu/testing/software_driver.hpp"
#include "gpu_compositor/compositor.hpp"
#include "player/frame/camera_draw.hpp"
#include "player/frame/green_key.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace player::gpu_compose::testing {
namespace {

using gpu_compositor::kOutH;
using gpu_compositor::kOutW;
using player::frame::testing::Bgr;

// 9 x 16 colours, each a 3 x 3 block of a 27 x 48 picture: drawn over the
// whole output, every block's middle covers output pixels whose samples take
// that colour alone.
constexpr std::uint32_t kCols = 9, kRows = 16, kBlock = 3;

// Colours fill the grid row by row and start again when the list is shorter than 144, so the list
// must not be empty. Pixel (4, 5) lies in column 1, row 1 and takes colour 1 * 9 + 1 = 10.
vcam_core::DecodedFrame blocks(const std::vector<Bgr>& colours) {
  auto f = player::frame::testing::solid(kCols * kBlock, kRows * kBlock, {0, 0, 0});
  for (std::uint32_t y = 0; y < f.height; ++y)
    for (std::uint32_t x = 0; x < f.width; ++x) {
      const Bgr c = colours[(y / kBlock * kCols + x / kBlock) % colours.size()];
      std::uint8_t* p = f.data.data() + (std::size_t{y} * f.width + x) * 4;
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  return f;
}

// The output pixel in the middle of block i.
std::pair<std::uint32_t, std::uint32_t> middle_of(std::size_t i) {
  // One step serves both axes because 9 x 16 blocks have the output's proportions. With a width of
  // 1080 the step is 120, so block 10 (column 1, row 1) has its middle at (180, 180).
  const std::uint32_t step = kOutW / kCols;
  return {static_cast<std::uint32_t>(i % kCols) * step + step / 2, static_cast<std::uint32_t>(i / kCols) * step + step / 2};
}

// Greens around the key and its gates, the lead floor on both sides, and colours far from the key.
std::vector<Bgr> key_colours() {
  // Entries are in B, G, R order. The three near-greys lead by 3, 4 and 5, one step apart around
  // the gate where keying starts.
  std::vector<Bgr> out{{51, 217, 0}, {100, 103, 100}, {100, 104, 100}, {100, 105, 100}, {60, 180, 40},
                       {20, 120, 10}, {150, 200, 140}, {90, 140, 210}, {0, 255, 0},     {255, 255, 255},
                       {0, 0, 0},     {40, 90, 60},    {70, 160, 120}, {10, 60, 5},     {128, 140, 120}};
  // Fills the list up to one colour per block. Since 37 is odd, r does not repeat within these
  // steps; green stays in 120..255. The second colour made has r = 37 and is {3, 157, 37}.
  for (int r = 0; out.size() < kCols * kRows; r = (r + 37) % 256)
    out.push_back({static_cast<std::uint8_t>((r * 7) % 256), static_cast<std::uint8_t>(120 + r % 136),
                   static_cast<std::uint8_t>(r)});
  return out;
}

// All tests share one compositor, so a test that changes a key or backdrop has to put it back for
// the next. Validation messages are collected after each test and fail it.
class ShaderPixels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gpu::testing::use_software_driver();
    auto made = gpu_compositor::Compositor::create(gpu::testing::validating_instance());
    ASSERT_TRUE(made) << made.error();
    gpu_ = std::move(*made);
  }
  static void TearDownTestSuite() { gpu_.reset(); }
  // Without a compositor each test stops here, before its body would dereference the null pointer.
  void SetUp() override { ASSERT_TRUE(gpu_); }
  void TearDown() override {
    for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
  }

  // The output of `camera` at `place`, as BGRA.
  std::unique_ptr<camcore::SharedSurface> draw(const vcam_core::DecodedFrame& camera,
                                               const gpu_compositor::Transform& place) {
    // Callers look at the presented surface, not at the vector that compose takes. The setting
    // stays on in the shared compositor.
    gpu_->settings.surface_only = true;
    std::vector<std::uint8_t> unused;
    auto composed = gpu_->compose({camera.data, camera.width, camera.height}, place, std::nullopt, unused, nullptr);
    EXPECT_TRUE(composed) << composed.error();
    auto surface = camcore::SharedSurface::create(kOutW, kOutH);
    EXPECT_TRUE(surface);
    auto presented = gpu_->present(surface->get());
    EXPECT_TRUE(presented) << presented.error();
    return std::move(*surface);
  }

  static inline std::unique_ptr<gpu_compositor::Compositor> gpu_;
};

// The expected pixel is the processor's keyed colour blended over a flat backdrop. Both backdrops
// are needed: a channel at 0 hides a wrong alpha over black, and one at 255 hides it over white.
TEST_F(ShaderPixels, TheGreenKeyMatchesTheProcessorKey) {
  const auto colours = key_colours();
  const auto camera = blocks(colours);
  gpu_->settings.camera_key = gpu_compositor::kDefaultKey;
  for (const std::uint8_t behind : {0, 255}) {
    const std::vector<std::uint8_t> backdrop(16, behind);
    ASSERT_TRUE(gpu_->set_backdrop(gpu_compositor::BgraFrame{backdrop, 2, 2}));
    const auto out = draw(camera, gpu_compositor::Transform{});
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const auto [x, y] = middle_of(i);
      const Bgr c = colours[i];
      // The colour is stored as B, G, R but key_pixel takes red first, hence the reversed indices.
      const frame::Keyed keyed = frame::key_pixel(c[2], c[1], c[0]);
      const double a = keyed.alpha / 255.0;
      // Surface rows are stepped by the stride, which may be larger than the width times 4.
      const std::uint8_t* p = out->data() + std::size_t{y} * out->stride() + std::size_t{x} * 4;
      // For v = 100 and alpha 128, this gives about 50 over 0 and about 177 over 255. Green uses
      // the key's own output, since the key may change it; red and blue are the source values.
      const auto over = [&](double v) { return v * a + behind * (1 - a); };
      const std::string what = fmt::format("colour {} {} {} over {}", c[2], c[1], c[0], behind);
      EXPECT_NEAR(p[2], over(c[2]), 1.0) << what;
      EXPECT_NEAR(p[1], over(keyed.green), 1.0) << what;
      EXPECT_NEAR(p[0], over(c[0]), 1.0) << what;
    }
  }
  // Leaves the shared compositor without a key or backdrop for the tests that follow.
  gpu_->settings.camera_key.reset();
  ASSERT_TRUE(gpu_->set_backdrop(std::nullopt));
}

TEST_F(ShaderPixels, TheLookPlacesAndGradesAsTheProcessorDoes) {
  std::vector<Bgr> colours;
  // 144 colours fill the grid exactly. The odd multipliers keep each channel from repeating a
  // value; i = 3 gives {159, 35, 87}.
  for (int i = 0; i < 144; ++i)
    colours.push_back({static_cast<std::uint8_t>(i * 53 % 256), static_cast<std::uint8_t>(i * 97 % 256),
                       static_cast<std::uint8_t>(i * 29 % 256)});
  const auto camera = blocks(colours);
  struct Case {
    const char* name;
    look::Look look;
  } cases[] = {
      {"colour steps", [] {
         look::Look l;
         l.brightness = 20, l.contrast = 30, l.saturation = -40, l.gamma = 25;
         return l;
       }()},
      {"turned and mirrored", [] {
         // A half turn plus a horizontal mirror amounts to a vertical flip, so block 0 is shown
         // where block 135 would be.
         look::Look l;
         l.rotation = 180, l.flip_h = true, l.saturation = 50;
         return l;
       }()},
  };
  for (auto& c : cases) {
    // One layer feeds both paths: its transform places the GPU picture, and draw_camera builds its
    // tables from the same look. A new layer per case starts with empty caches.
    frame::CameraLayer layer;
    layer.set(c.look);
    const auto out = draw(camera, layer.transform());
    std::vector<std::uint8_t> cpu(std::size_t{kOutW} * kOutH * 4);
    frame::draw_camera(cpu, camera, layer);
    // Blocks are compared by output position, so a moved block needs no mapping back: both paths
    // must show the same colour there.
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const auto [x, y] = middle_of(i);
      const std::uint8_t* g = out->data() + std::size_t{y} * out->stride() + std::size_t{x} * 4;
      const std::uint8_t* p = cpu.data() + (std::size_t{y} * kOutW + x) * 4;
      // Only B, G and R are compared, each within one step to allow for rounding; alpha is left
      // out.
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(g[ch], p[ch], 1) << c.name << " block " << i << " channel " << ch;
    }
  }
}

}  // namespace
}  // namespace player::gpu_compose::testing
