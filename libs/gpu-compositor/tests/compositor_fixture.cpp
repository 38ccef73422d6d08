/*
 * Keeps one compositor for a whole suite and clears what earlier tests left in it before each new
 * one. After a test it waits for the GPU and turns every logged validation message into a failure;
 * helpers make plain pictures and the luma expected of them.
 */
#include "compositor_fixture.hpp"

#include <chrono>
#include <cmath>

#include "gpu/testing/software_driver.hpp"

namespace gpu_compositor::testing {

std::unique_ptr<Compositor>& CompositorTest::shared() {
  static std::unique_ptr<Compositor> compositor;
  return compositor;
}

void CompositorTest::SetUpTestSuite() {
  gpu::testing::use_software_driver();
  auto made = Compositor::create(gpu::testing::validating_instance());
  ASSERT_TRUE(made) << made.error();
  shared() = std::move(*made);
  // A full frame on the software GPU beside other tests can outlast a live
  // camera's wait: no case here measures how long the GPU takes.
  shared()->gpu_wait = std::chrono::minutes(1);
}

void CompositorTest::TearDownTestSuite() { shared().reset(); }

void CompositorTest::SetUp() {
  // Returns here if the suite's setup failed, before gpu() would dereference a null pointer.
  // TearDown still runs then, hence its own check.
  ASSERT_TRUE(shared()) << "no compositor";
  // Discards messages logged earlier, which would otherwise fail this test.
  gpu::testing::validation_log().take();
  gpu().settings = {};
  gpu().set_overlay({});
  ASSERT_TRUE(gpu().set_backdrop(std::nullopt));
  gpu().scene_end(0);
  gpu().scene_backs({});
}

void CompositorTest::TearDown() {
  if (shared()) {
    // Comes before the log is read, so messages from work still running are included.
    EXPECT_TRUE(gpu().device().wait());
  }
  for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

std::vector<std::uint8_t> CompositorTest::compose(const std::vector<std::uint8_t>& camera, std::uint32_t width,
                                                  std::uint32_t height) {
  std::vector<std::uint8_t> out;
  auto composed = gpu().compose({camera, width, height}, Transform{}, std::nullopt, out, nullptr);
  EXPECT_TRUE(composed) << composed.error();
  return out;
}

std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g,
                                std::uint8_t r, std::uint8_t a) {
  std::vector<std::uint8_t> px(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = b;
    px[i + 1] = g;
    px[i + 2] = r;
    px[i + 3] = a;
  }
  return px;
}

int luma_of(int r, int g, int b) {
  // Black gives 16 and white 235, the ends of the limited range.
  return static_cast<int>(std::lround(16.0 + 0.256788 * r + 0.504129 * g + 0.097906 * b));
}

}  // namespace gpu_compositor::testing
