// The renderer's frame timing: the pass names and histories kept over the
// GPU layer's timer, and the per-thread CPU spans.
#include <chrono>
#include <thread>

#include "gpu/testing/software_driver.hpp"
#include "render/frame_timing.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

TEST(CpuSpans, LapsChargeTheNamedSpanOnThisThreadOnly) {
  EXPECT_FALSE(render::perf::take_spans().has_value()) << "off at first";
  render::perf::spans_on(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  render::perf::lap("prep");
  render::perf::lap("not a span");  // restarts the clock only
  render::perf::lap("submit");
  std::thread([] { EXPECT_FALSE(render::perf::take_spans().has_value()); }).join();
  auto spans = render::perf::take_spans();
  ASSERT_TRUE(spans.has_value());
  EXPECT_GE((*spans)[0], 2.0);
  EXPECT_LT((*spans)[16], 1.0);
  EXPECT_EQ((*render::perf::take_spans())[0], 0.0) << "taking resets";
  render::perf::spans_on(false);
  EXPECT_FALSE(render::perf::take_spans().has_value());
}

class FrameTiming : public RenderGpuTest {
 protected:
  // One frame of the first two timed passes, as compute passes, submitted and mapped.
  void timed_frame(gpu::PassTimer& timer) {
    auto encoder = gpu::testing::timed_passes(device_, timer, 2);
    submit(encoder);
    timer.map_timestamps();
  }
};

TEST_F(FrameTiming, CineTimingFillsHistoriesAndTheLog) {
  auto timing = must(render::CineTiming::create(gpu()));
  timing.keep_log(true);
  if (timing.timer()) {
    timed_frame(*timing.timer());
  } else {
    must(queue_.submit(must(device_.create_command_encoder().finish())));
    timing.proxy().submitted(queue_);
  }
  must(device_.wait());
  timing.poll();
  EXPECT_EQ(timing.total_history().values().size(), 1u);
  if (timing.timer()) {
    EXPECT_EQ(timing.pass_history()[0].values().size(), 1u);
    EXPECT_EQ(timing.pass_history()[2].values().size(), 0u);
    ASSERT_TRUE(timing.log().has_value());
    EXPECT_EQ(timing.log()->size(), 1u);
  }
  timing.poll();
  EXPECT_EQ(timing.total_history().values().size(), 1u) << "nothing new, nothing appended";
  timing.keep_log(true);
  EXPECT_TRUE(timing.log()->empty()) << "keeping anew empties the log";
  timing.keep_log(false);
  EXPECT_FALSE(timing.log().has_value());
}

}  // namespace
}  // namespace render_test
