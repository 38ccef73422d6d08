#pragma once
// `Gpu`: the renderer's opened device with its queue, adapter and instance,
// the lost flag and the optional features it was opened with.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gpu/objects.hpp"

namespace gpu {

// The process-wide lock held while a device opens, so that two openings
// never run at once. Never fails.
std::unique_lock<std::mutex> open_lock();

struct Gpu {
  Device device;
  Queue queue;
  Adapter adapter;
  Instance instance;
  // Becomes true, once, when the device is lost; shared with its callbacks.
  std::shared_ptr<std::atomic<bool>> lost;
  // 1 for the first device opened in the process, then 2, ...
  std::uint64_t serial = 0;
  // The device was opened with BC texture compression.
  bool bc_textures = false;

  // Opens a device for the display window on `instance`, able to present to
  // `surface` (an empty surface: no presentation). The instance belongs to
  // the result, or is released on failure. Errors: "no GPU adapter: {}",
  // "GPU device: {}".
  static std::expected<Gpu, std::string> with_instance(Instance instance, const Surface& surface);
  // Opens a device without any window, on an instance of its own.
  static std::expected<Gpu, std::string> headless(const InstanceDescriptor& descriptor = {});

  bool is_lost() const { return lost && lost->load(); }
  bool timestamps() const { return device.has_feature(FeatureName::TimestampQuery); }
  // Blocks until all submitted work is done, however long a slow device
  // takes while it keeps finishing work; a device that finishes none for
  // kHangLimit is hung: "timed out waiting for the GPU: ...".
  std::expected<void, Error> wait() const;
};

inline constexpr std::chrono::minutes kHangLimit{5};

// The wait of `Gpu::wait` over any device: `wait_all` waits at most the
// given time for all submitted work, `finished` names the newest finished
// submission. It waits again after every span of `hang` in which some work
// finished, and gives up after one in which none did.
std::expected<void, Error> wait_while_progressing(
    const std::function<std::expected<void, Error>(std::chrono::nanoseconds)>& wait_all,
    const std::function<SubmissionIndex()>& finished, std::chrono::nanoseconds hang);

}  // namespace gpu
