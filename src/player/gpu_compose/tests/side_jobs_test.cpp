// The Composer's GPU side jobs on lavapipe with real-size pictures: a scripted
// stinger over the output, and the thumbnails of two sources, one of an odd width.
#include <gtest/gtest.h>

#include "gpu/testing/software_driver.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "real_frame.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace player::gpu_compose::testing {
namespace {

using player::frame::testing::solid;

// A Composer on lavapipe with the studio's sources in it.
struct OnGpu {
  OnGpu() : composer([] {
      gpu::testing::use_software_driver();
      compose::ComposerOptions options;
      options.make_gpu = make_compositor(gpu::testing::validating_instance());
      return options;
    }()) {}
  compose::Composer composer;
  compose::Studio studio{composer, {}};
};

TEST(GpuSideJobs, AScriptedStingerPlaysOverTheOutput) {
  OnGpu made;
  compose::Composer& c = made.composer;
  ASSERT_TRUE(c.ensure_gpu());
  // Opaque blue over the top half of the output, clear below (premultiplied RGBA).
  std::vector<std::uint8_t> stinger(std::size_t{kW} * kH * 4, 0);
  for (std::size_t i = 0; i < stinger.size() / 2; i += 4) stinger[i + 2] = stinger[i + 3] = 255;
  int ticks = 0;
  made.composer.update(compose::StingerPlayer{[&](show_trans::player::Sink& sink) {
    ++ticks;
    EXPECT_TRUE(sink.write(12, stinger));
    sink.show(true, 12);
    return true;
  }});
  const auto camera = solid(kW, kH, {0, 0, 255});  // red
  // The GPU hands out the previous frame: the second call shows the first's.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(c.compose({&camera, nullptr, 0, false, false}).value_or(false));
  EXPECT_EQ(ticks, 2);
  EXPECT_NEAR(yuv_at(c.nv12(), 540, 400).y, 41, 2);   // blue stinger
  EXPECT_NEAR(yuv_at(c.nv12(), 540, 1500).y, 82, 2);  // red camera
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

TEST(GpuSideJobs, ThumbnailsOfARealSizeAndAnOddSource) {
  OnGpu made;
  ASSERT_TRUE(made.composer.ensure_gpu());
  const auto portrait = solid(kW, kH, {255, 0, 0});   // blue
  const auto odd = solid(1279, 721, {0, 255, 0});     // green, odd width, landscape
  const compose::TileJob jobs[] = {{&portrait, {}}, {&odd, {}}};
  for (const auto size : {gpu_compositor::ThumbSize::Small, gpu_compositor::ThumbSize::Large}) {
    const std::uint32_t w = size == gpu_compositor::ThumbSize::Small ? 90 : 270, h = w * 16 / 9;
    const auto drawn = made.studio.thumbnail_pass(size, jobs);
    ASSERT_TRUE(drawn) << drawn.error();
    ASSERT_EQ(drawn->size(), 2u);
    for (const auto& [index, tile] : *drawn) {
      ASSERT_EQ(tile.size(), std::size_t{w} * h * 4);
      // RGBA: blue for the first source, green for the second, covering the tile.
      const std::size_t channel = index == 0 ? 2 : 1;
      EXPECT_NEAR(tile[(std::size_t{h / 2} * w + w / 2) * 4 + channel], 255, 1) << index;
      EXPECT_NEAR(tile[channel], 255, 1) << index;  // the top left corner too
    }
    made.studio.drop_thumbs(size);
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace
}  // namespace player::gpu_compose::testing
