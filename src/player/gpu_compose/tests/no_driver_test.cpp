// With the Vulkan driver hidden (this test runs with VK_DRIVER_FILES naming
// no driver), the compositor cannot be made: the Composer says so once and
// makes every frame on the processor.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/log.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "real_frame.hpp"

namespace player::gpu_compose::testing {
namespace {

TEST(NoDriver, EveryFrameComesFromTheProcessor) {
  std::vector<std::string> lines;
  const auto sink = base::add_log_sink([&](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  const RealFrame& f = real_frame();

  compose::ComposerOptions options;
  options.make_gpu = make_compositor();
  compose::Composer composer(std::move(options));
  compose::Composer processor;
  compose::Studio studio(composer, {}), processor_studio(processor, {});
  prepare(composer, studio);
  prepare(processor, processor_studio);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(composer.compose({&f.camera, &f.clip, 200, true, false}).value_or(false));
    EXPECT_FALSE(composer.gpu_frame_drawn());
  }
  ASSERT_TRUE(processor.compose({&f.camera, &f.clip, 200, true, false}).value_or(false));
  EXPECT_EQ(composer.nv12(), processor.nv12());
  EXPECT_EQ(composer.bgra(), processor.bgra());
  EXPECT_FALSE(composer.ensure_gpu());  // never tried again

  base::remove_log_sink(sink);
  const auto unavailable = std::ranges::count_if(lines, [](const std::string& line) {
    return line.starts_with("GPU compositor unavailable, using the CPU: no GPU adapter: ");
  });
  EXPECT_EQ(unavailable, 1) << (lines.empty() ? std::string("no lines") : lines.front());
}

}  // namespace
}  // namespace player::gpu_compose::testing
