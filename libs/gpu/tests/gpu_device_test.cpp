// The renderer's `Gpu`: opening, serials, the start-up line, loss.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/log.hpp"

#include "gpu/gpu_device.hpp"
#include "gpu/testing/software_driver.hpp"
#include "gpu_fixture.hpp"

namespace gpu_test {
namespace {

// Unlike GpuTest this fixture shares no device: each test opens its own Gpu, since opening and
// losing one is what is tested. The log is emptied before each test so that messages left by an
// earlier one are not blamed on it, and anything found afterwards is a failure.
class GpuDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu::testing::use_software_driver();
    gpu::testing::validation_log().take();
  }
  void TearDown() override {
    for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
  }
};

TEST_F(GpuDevice, HeadlessOpensWithTexturesRaisedToTheAdapter) {
  auto gpu = gpu::Gpu::headless(gpu::testing::validating_instance());
  ASSERT_TRUE(gpu.has_value()) << gpu.error();
  EXPECT_FALSE(gpu->is_lost());
  EXPECT_GE(gpu->serial, 1u);
  EXPECT_EQ(gpu->bc_textures, gpu->adapter.has_feature(gpu::FeatureName::TextureCompressionBc));
  EXPECT_EQ(gpu->timestamps(), gpu->adapter.has_feature(gpu::FeatureName::TimestampQuery));
  // The texture limit is the one raised to what the adapter offers; the bind group limit below
  // shows that the rest are not raised along with it.
  EXPECT_EQ(gpu->device.limits().max_texture_dimension_2d, gpu->adapter.limits().max_texture_dimension_2d);
  EXPECT_EQ(gpu->device.limits().max_bind_groups, 4u) << "other limits stay at the defaults";
  EXPECT_TRUE(gpu->wait().has_value());
}

TEST_F(GpuDevice, SerialsCountUpAndTheStartLineIsLoggedOnceNeverPrinted) {
  std::mutex mutex;
  std::vector<std::string> logged;
  // The sink locks because log lines may arrive from other threads while the devices open.
  const base::LogSinkId sink = base::add_log_sink([&](base::LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    logged.emplace_back(line);
  });
  ::testing::internal::CaptureStdout();
  auto first = gpu::Gpu::headless();
  auto second = gpu::Gpu::headless();
  std::string out = ::testing::internal::GetCapturedStdout();
  // The sink refers to locals of this test, so it is removed before any ASSERT can return and end
  // their lifetime.
  base::remove_log_sink(sink);
  ASSERT_TRUE(first && second);
  // The difference of exactly one holds because nothing else in the process opens a Gpu between
  // the two calls.
  EXPECT_EQ(second->serial, first->serial + 1);
  EXPECT_EQ(out, "") << "standard output belongs to the renderer's reply lines";
  // Earlier tests in this process may have logged it already; never twice.
  auto is_start_line = [](const std::string& line) { return line.starts_with("gpu: "); };
  EXPECT_LE(std::ranges::count_if(logged, is_start_line), 1);
  // Serial 1 means that this test made the first opening of the process, for example when it is
  // run alone. Only then must the line be among those captured here.
  if (first->serial == 1) {
    auto line = std::ranges::find_if(logged, is_start_line);
    ASSERT_NE(line, logged.end());
    const std::string expected_end = first->timestamps() ? " timestamp queries yes (per-pass GPU timestamps)"
                                                        : " timestamp queries no (CPU submit proxy)";
    EXPECT_TRUE(line->ends_with(expected_end)) << *line;
  }
}

TEST_F(GpuDevice, OpeningsFromTwoThreadsBothSucceed) {
  // Both start as errors, so a thread that never stored its result fails the check below.
  std::expected<gpu::Gpu, std::string> a = std::unexpected("not run"), b = std::unexpected("not run");
  std::thread other([&] { a = gpu::Gpu::headless(); });
  b = gpu::Gpu::headless();
  // The join must come before a is read, as the other thread writes it.
  other.join();
  ASSERT_TRUE(a && b);
  // Either thread may be first, so the serials are only required to differ.
  EXPECT_NE(a->serial, b->serial);
}

TEST_F(GpuDevice, NoDriverGivesNoAdapterText) {
  const char* saved = std::getenv("VK_DRIVER_FILES");
  std::string restore = saved ? saved : "";
  setenv("VK_DRIVER_FILES", "/nonexistent/none.json", 1);
  auto gpu = gpu::Gpu::headless();
  // The environment is put back before anything is asserted, and also before the second opening at
  // the end, which needs the real driver.
  if (saved) {
    setenv("VK_DRIVER_FILES", restore.c_str(), 1);
  } else {
    unsetenv("VK_DRIVER_FILES");
  }
  ASSERT_FALSE(gpu.has_value());
  EXPECT_TRUE(gpu.error().starts_with("no GPU adapter: ")) << gpu.error();
  // A following opening succeeds: nothing was left locked.
  EXPECT_TRUE(gpu::Gpu::headless().has_value());
}

TEST_F(GpuDevice, LossIsReportedOnceAndLaterErrorsAreDropped) {
  auto gpu = gpu::Gpu::headless();
  ASSERT_TRUE(gpu.has_value());
  std::mutex mutex;
  std::string err;
  const base::LogSinkId sink = base::add_log_sink([&](base::LogLevel, std::string_view line) {
    std::lock_guard lock(mutex);
    err.append(line).push_back('\n');
  });
  // Destroying the device stands in for a real loss; the second call must add no second report,
  // which the exact comparison of the log text at the end checks.
  gpu->device.destroy();
  gpu->device.destroy();
  // A submission on the lost device fails as a value; its report does not end the program.
  auto encoder = gpu->device.create_command_encoder();
  auto commands = encoder.finish();
  // Finishing an empty encoder still works on a lost device; the error first appears at submit.
  ASSERT_TRUE(commands.has_value());
  auto submitted = gpu->queue.submit(*commands);
  // Removing the sink first means that err is no longer written to when it is compared.
  base::remove_log_sink(sink);
  EXPECT_TRUE(gpu->is_lost());
  EXPECT_FALSE(submitted.has_value());
  EXPECT_EQ(err, "gpu: device lost (Destroyed): the device was destroyed\n");
}

// The waits a device gives in turn: each the result of one wait for all
// work and the newest submission finished by its end.
struct WaitStep {
  bool timed_out = false;
  // Checked before timed_out by the scripted wait, so a step with both set counts as lost.
  bool lost = false;
  // A running number, not a count per step: the same value in two steps in a row means that
  // nothing finished in between.
  gpu::SubmissionIndex finished = 0;
};

struct ProgressCase {
  const char* name;
  std::vector<WaitStep> steps;
  std::optional<std::string> error;  // none: the wait succeeds
};

class ProgressWait : public ::testing::TestWithParam<ProgressCase> {};

// A slow device is waited for however many spans its work takes, as long as
// some of it finishes in each; a span with nothing finished is a hang.
TEST_P(ProgressWait, WaitsWhileWorkFinishesAndStopsAtAHang) {
  // No device is involved. The scripted wait plays back one step per call, the second function
  // reports the newest finished submission, and gpu::wait_while_progressing decides from the two
  // whether to wait again.
  const ProgressCase& c = GetParam();
  std::size_t taken = 0;
  gpu::SubmissionIndex finished = 0;
  std::vector<std::chrono::nanoseconds> limits;
  const auto wait_all = [&](std::chrono::nanoseconds limit) -> std::expected<void, gpu::Error> {
    limits.push_back(limit);
    // at() throws when more waits are made than the script has, so a loop that fails to stop ends
    // the test instead of hanging it.
    const WaitStep& step = c.steps.at(taken++);
    // Set before the result is returned, because progress is read through the other lambda after a
    // wait has timed out.
    finished = step.finished;
    if (step.lost) return std::unexpected(gpu::Error{gpu::ErrorType::DeviceLost, "the device is lost"});
    if (step.timed_out) return std::unexpected(gpu::Error{gpu::ErrorType::Timeout, "timed out waiting for the GPU"});
    return {};
  };
  const auto waited = gpu::wait_while_progressing(wait_all, [&] { return finished; }, gpu::kHangLimit);
  EXPECT_EQ(taken, c.steps.size()) << "every wait of the script is taken, and no more";
  // Each wait gets the full limit, not what remains of an earlier one.
  EXPECT_TRUE(std::ranges::all_of(limits, [](auto limit) { return limit == gpu::kHangLimit; }));
  if (c.error) {
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().message, *c.error);
  } else {
    EXPECT_TRUE(waited) << waited.error().message;
  }
}

// Progress is measured from 0. In the three-span case the timeouts move it from 0 to 1 and from 1
// to 2, so waiting goes on; in the hang case the second timeout still shows 1 and the wait ends. A
// loss keeps its own message and is not turned into a hang.
const ProgressCase kProgress[] = {
    {"DoneInTheFirstSpan", {{false, false, 1}}, std::nullopt},
    {"ThreeSpansEachFinishingWork", {{true, false, 1}, {true, false, 2}, {false, false, 3}}, std::nullopt},
    {"ASpanFinishingNothingIsAHang",
     {{true, false, 1}, {true, false, 1}},
     "timed out waiting for the GPU: no work finished in 300 s"},
    {"NothingEverFinished", {{true, false, 0}}, "timed out waiting for the GPU: no work finished in 300 s"},
    {"ALostDeviceEndsTheWaitAtOnce", {{true, false, 1}, {false, true, 1}}, "the device is lost"},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Spans, ProgressWait, ::testing::ValuesIn(kProgress),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gpu_test
