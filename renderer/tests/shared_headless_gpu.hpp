#pragma once
// Headless runs inside the test program, all on one device kept for the
// process: opening a device and building the cinematic pipeline set take
// seconds on the software GPU, so a run that checks what a world draws or
// refuses reuses them instead of starting scenewright. The device has the
// validation layer on; a fixture fails the test on its messages with
// `fail_on_validation_messages`.
#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "gpu/testing/software_driver.hpp"
#include "renderer/headless.hpp"

namespace renderer::testing {

// How a run ended and every line it printed on standard output.
struct InProcessRun {
  std::expected<void, std::string> result;
  std::vector<std::string> out;
};

namespace detail {

inline std::optional<HeadlessGpu>& shared_headless_gpu_slot() {
  static std::optional<HeadlessGpu> slot;
  return slot;
}

// Closes the device after the last test, while the validation layer's log
// and the driver are still there. An object a run left alive is only
// reported as the device closes: the program fails on it there.
class SharedHeadlessGpuCloser : public ::testing::Environment {
 public:
  void TearDown() override {
    shared_headless_gpu_slot().reset();
    for (const std::string& message : gpu::testing::validation_log().take())
      ADD_FAILURE() << "validation on closing the headless device: " << message;
  }
};
inline const auto* const kSharedHeadlessGpuCloser = ::testing::AddGlobalTestEnvironment(new SharedHeadlessGpuCloser);

}  // namespace detail

// The process's device, opened on the first call; null, with the test
// failed, when it cannot be opened.
inline HeadlessGpu* shared_headless_gpu() {
  std::optional<HeadlessGpu>& slot = detail::shared_headless_gpu_slot();
  if (!slot) {
    gpu::testing::use_software_driver();
    auto opened = HeadlessGpu::open(gpu::testing::validating_instance());
    if (!opened) {
      ADD_FAILURE() << "headless device: " << opened.error();
      return nullptr;
    }
    slot.emplace(std::move(*opened));
  }
  return &*slot;
}

// `run` on the process's device, its standard output captured line by line.
inline InProcessRun run_in_process(const Headless& run, std::shared_ptr<base::Clock> clock = base::system_clock()) {
  HeadlessGpu* device = shared_headless_gpu();
  if (!device) return {std::unexpected("no headless device"), {}};
  ::testing::internal::CaptureStdout();
  InProcessRun outcome{run_headless(run, *device, std::move(clock)), {}};
  std::istringstream printed(::testing::internal::GetCapturedStdout());
  for (std::string line; std::getline(printed, line);) outcome.out.push_back(line);
  return outcome;
}

// Fails the running test on each validation message since the last call.
inline void fail_on_validation_messages() {
  for (const std::string& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
}

}  // namespace renderer::testing
