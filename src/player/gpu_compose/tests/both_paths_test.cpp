// One real-size frame (keyed camera, clip, overlay) through the Composer on
// the GPU over lavapipe and on the processor: the two agree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gpu/testing/software_driver.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "real_frame.hpp"
#include "test_support/log_lines.hpp"

namespace player::gpu_compose::testing {
namespace {

TEST(BothPaths, AKeyedCameraWithClipAndOverlayLooksTheSame) {
  const RealFrame& f = real_frame();
  PreparedComposers composers;
  compose::Composer &on_gpu = composers.on_gpu, &on_cpu = composers.on_cpu;
  ASSERT_TRUE(on_gpu.ensure_gpu());

  // The GPU hands out the previous frame: the second call shows the first's inputs.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(on_gpu.compose({&f.camera, &f.clip, 200, false, false}).value_or(false));
  ASSERT_TRUE(on_gpu.gpu_frame_drawn());
  ASSERT_TRUE(on_cpu.compose({&f.camera, &f.clip, 200, false, false}).value_or(false));
  ASSERT_FALSE(on_cpu.gpu_frame_drawn());

  const auto& a = on_gpu.nv12();
  const auto& b = on_cpu.nv12();
  ASSERT_EQ(a.size(), b.size());
  double total = 0;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int{a[i]} - int{b[i]});
    total += d;
    worst = std::max(worst, d);
  }
  // Edges of the key and the clip are sampled a little differently; flat
  // areas agree to the dither.
  EXPECT_LT(total / static_cast<double>(a.size()), 0.5);
  EXPECT_LE(worst, 24);
  struct Probe {
    const char* what;
    std::uint32_t x, y;
  } probes[] = {{"keyed background", 50, 1000},  {"person", 550, 1000},  {"clip square", 250, 250},
                {"keyed clip", 700, 300},         {"overlay band", 50, 1650}, {"person under band", 550, 1450}};
  for (const auto& p : probes) {
    const Yuv g = yuv_at(a, p.x, p.y), c = yuv_at(b, p.x, p.y);
    EXPECT_NEAR(g.y, c.y, 2) << p.what;
    EXPECT_NEAR(g.u, c.u, 2) << p.what;
    EXPECT_NEAR(g.v, c.v, 2) << p.what;
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

// lavapipe draws on the processor, many times slower than composing there
// directly: the studio takes it only when asked.
TEST(BothPaths, TheSoftwareRendererServesOnlyWhenAllowed) {
  gpu::testing::use_software_driver();
  test_support::LogLines lines;
  compose::ComposerOptions refused;
  refused.make_gpu = make_compositor(gpu::testing::validating_instance(), gpu_compositor::SoftwareRenderer::refused);
  compose::Composer on_cpu(std::move(refused));
  EXPECT_FALSE(on_cpu.ensure_gpu());
  EXPECT_THAT(lines.take(), ::testing::StartsWith("GPU compositor unavailable, using the CPU: no GPU adapter: only "
                                                  "the software renderer llvmpipe"));

  compose::ComposerOptions allowed;
  allowed.make_gpu = make_compositor(gpu::testing::validating_instance(), gpu_compositor::SoftwareRenderer::allowed);
  compose::Composer on_gpu(std::move(allowed));
  EXPECT_TRUE(on_gpu.ensure_gpu());
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace
}  // namespace player::gpu_compose::testing
