// Pass timing: the tick arithmetic, the slot ring on a real device, the
// histories and the submit proxy.
#include <array>
#include <cmath>
#include <string_view>

#include "gpu/pass_timing.hpp"
#include "gpu/testing/software_driver.hpp"
#include "gpu_fixture.hpp"

namespace gpu_test {
namespace {

// Timed passes as a renderer names them.
constexpr std::array<std::string_view, 3> kPassNames = {"shadow", "geometry", "splat"};

constexpr double kMsTicks = 1'000'000.0;  // ticks per millisecond at 1 ns per tick

// Lays the passes out as begin, end, begin, end, so pass i has its ticks at 2i and 2i + 1. At 1 ns
// per tick, {10, 12} becomes 10'000'000 and 12'000'000.
std::vector<std::uint64_t> ticks(std::initializer_list<std::pair<double, double>> passes_ms) {
  std::vector<std::uint64_t> out;
  for (auto [begin, end] : passes_ms) {
    out.push_back(static_cast<std::uint64_t>(begin * kMsTicks));
    out.push_back(static_cast<std::uint64_t>(end * kMsTicks));
  }
  return out;
}

// Bit i of a mask stands for pass i. In the overlap case the first pass runs from 10 to 14 and
// takes 4 ms; the second began at 11 but is counted from 14 to 15, so it takes 1 ms and the total
// is 5, not 8. In the stale case the first pass ended at 1 ms, far from the last end at 1502, so
// its bit is cleared and its time stays 0.
TEST(PassTicks, OverlapsCountOnceAndStaleSamplesAreIgnored) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> ticks;
    std::uint32_t mask;
    std::vector<float> ms;
    std::uint32_t result_mask;
    float total;
  } cases[] = {
      {"no pass wrote both", ticks({{0, 0}}), 0, {0}, 0, 0},
      {"back to back", ticks({{10, 12}, {12, 15}}), 0b11, {2, 3}, 0b11, 5},
      {"overlap: the later one starts at the earlier end", ticks({{10, 14}, {11, 15}}), 0b11, {4, 1}, 0b11, 5},
      {"begin after end falls back to the previous end", ticks({{10, 12}, {20, 15}}), 0b11, {2, 3}, 0b11, 5},
      {"a sample ending a second before the last is dropped", ticks({{0, 1}, {1500, 1502}}), 0b11, {0, 2}, 0b10, 2},
      {"masked out passes are not read", ticks({{10, 12}, {12, 15}}), 0b10, {0, 3}, 0b10, 3},
  };
  for (const auto& c : cases) {
    auto frame = gpu::frame_from_ticks(kPassNames, c.ticks, c.mask, 1.0);
    EXPECT_EQ(frame.mask, c.result_mask) << c.name;
    EXPECT_NEAR(frame.total_ms, c.total, 1e-4) << c.name;
    for (std::size_t i = 0; i < c.ms.size(); ++i) EXPECT_NEAR(frame.ms[i], c.ms[i], 1e-4) << c.name << " pass " << i;
  }
}

TEST(PassTicks, ImplausibleFramesAndNames) {
  gpu::PassMs frame{kPassNames, {}, 0b11, 1};
  // 4000 + 5000 = 9000 ms is accepted and 4000 + 6000 = 10000 ms is not, so the bound itself is
  // already refused.
  frame.ms[0] = 4000;
  frame.ms[1] = 5000;
  EXPECT_TRUE(gpu::plausible(frame));
  frame.ms[1] = 6000;
  EXPECT_FALSE(gpu::plausible(frame)) << "sum of 10000 ms";
  // NaN makes ordinary comparisons false, so a check written the other way round could let it
  // through.
  frame.ms[1] = NAN;
  EXPECT_FALSE(gpu::plausible(frame));
  // The passes now add up to only 4001 ms, which leaves the total of 10000 ms as the reason for
  // the refusal.
  frame.ms[1] = 1;
  frame.total_ms = 10000;
  EXPECT_FALSE(gpu::plausible(frame));

  // Only geometry, the second name, keeps its bit. The time stored for shadow is still there but
  // must not be returned.
  frame.mask = 0b10;
  EXPECT_EQ(frame.get("geometry"), 1.0f);
  EXPECT_EQ(frame.get("shadow"), std::nullopt) << "bit clear";
  EXPECT_EQ(frame.get("nothing"), std::nullopt);
}

TEST(History, The601stValueRemovesTheFirst) {
  gpu::History history;
  // Pushes 0 to 600, which is 601 values; the 0 drops out, leaving 1 at the front and 600 at the
  // back.
  for (int i = 0; i < 601; ++i) history.push(static_cast<float>(i));
  ASSERT_EQ(history.values().size(), 600u);
  EXPECT_EQ(history.values().front(), 1.0f);
  EXPECT_EQ(history.values().back(), 600.0f);
}

class Timing : public GpuTest {
 protected:
  // One frame of two timed compute passes, submitted and mapped.
  void frame(gpu::PassTimer& timer) {
    // The order matters: the passes are recorded, then submitted, and only then are the timestamps
    // mapped, as a buffer being mapped cannot be used by a submission.
    auto encoder = gpu::testing::timed_passes(device_, timer, 2);
    submit(encoder);
    timer.map_timestamps();
  }
};

TEST_F(Timing, FramesComeBackThroughTheSlotRing) {
  if (!device_.has_feature(gpu::FeatureName::TimestampQuery)) GTEST_SKIP() << "no timestamps";
  auto created = gpu::PassTimer::create(device_, kPassNames);
  // There are two layers to check: whether creation failed, and whether it gave a timer at all.
  ASSERT_TRUE(created.has_value() && created->has_value());
  auto& timer = **created;

  // Three frames fill the ring; without a poll their slots stay busy, so the
  // fourth frame is not timed.
  for (int i = 0; i < 3; ++i) frame(timer);
  // Begun by hand, without frame(), to look at the timer while no slot is free: there is no
  // current slot, and a pass gets no timestamp writes.
  timer.begin_frame();
  EXPECT_FALSE(timer.current_slot().has_value());
  EXPECT_FALSE(timer.pass_writes(0).has_value());
  timer.map_timestamps();

  must(device_.wait());  // the mappings finish
  // Reading comes after the wait, when the mappings are complete; it collects the three timed
  // frames and frees their slots. The fourth, untimed frame adds nothing to the result.
  timer.read_timestamps();
  auto frames = timer.take_finished();
  ASSERT_EQ(frames.size(), 3u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.mask, 0b11u);
    EXPECT_GE(f.total_ms, 0.0f);
    EXPECT_TRUE(f.get("shadow").has_value());
    EXPECT_TRUE(f.get("geometry").has_value());
  }
  // The ring is free again.
  timer.begin_frame();
  EXPECT_TRUE(timer.current_slot().has_value());
  // Closes the frame begun just above, although no pass was recorded in it.
  timer.map_timestamps();
}

TEST_F(Timing, SubmitProxyMeasuresOneSubmissionAtATime) {
  gpu::SubmitProxy proxy;
  EXPECT_FALSE(proxy.take().has_value());
  // An empty command buffer is enough, as the proxy times the submission and not its content.
  must(queue_.submit(must(device_.create_command_encoder().finish())));
  proxy.submitted(queue_);
  proxy.submitted(queue_);  // pending: not measured
  must(device_.wait());
  auto ms = proxy.take();
  ASSERT_TRUE(ms.has_value());
  EXPECT_GE(*ms, 0.0f);
  // The second submitted() call was ignored while the first was pending, and take() hands a
  // measurement out once, so nothing is left.
  EXPECT_FALSE(proxy.take().has_value());
}

}  // namespace
}  // namespace gpu_test
