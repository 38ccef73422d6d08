// Opening the renderer's device: a high-performance adapter, BC textures and
// timestamps when offered, texture limits raised to the adapter's, a start-up
// log line once per process, and watching for loss.
#include "gpu/gpu_device.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace gpu {
namespace {

// Numbering starts at 1, and a number is taken only after the device request has succeeded.
std::atomic<std::uint64_t> g_next_serial{1};
std::once_flag g_start_line;

const char* reason_text(DeviceLostReason reason) {
  return reason == DeviceLostReason::Destroyed ? "Destroyed" : "Unknown";
}

// Registers the lost callback and the uncaptured-error handler; returns the flag they share.
std::shared_ptr<std::atomic<bool>> watch_loss(const Device& device) {
  // Both callbacks and the returned pointer share ownership, so the flag lives as long as its last
  // user, even if a callback outlasts the Gpu.
  auto lost = std::make_shared<std::atomic<bool>>(false);
  device.set_device_lost_callback([lost](DeviceLostReason reason, const std::string& message) {
    // The exchange lets only the first report through to the log, and it sets the flag before the
    // line is written.
    if (!lost->exchange(true)) base::log_error(fmt::format("gpu: device lost ({}): {}", reason_text(reason), message));
  });
  device.set_uncaptured_error_callback([lost](const Error& error) {
    // Once the device is lost its errors are expected; the owner reacts to `is_lost`.
    if (!lost->load()) base::panic(fmt::format("uncaptured GPU error: {}", error.message));
  });
  return lost;
}

// A null surface means that the adapter need not be able to present. The instance is taken by
// value and reaches the Gpu only on success.
std::expected<Gpu, std::string> open_device(Instance instance, const Surface* surface) {
  auto adapter = instance.request_adapter({PowerPreference::HighPerformance, false, surface});
  if (!adapter) return std::unexpected(fmt::format("no GPU adapter: {}", adapter.error().message));
  bool bc = adapter->has_feature(FeatureName::TextureCompressionBc);
  bool ts = adapter->has_feature(FeatureName::TimestampQuery);
  // The line describes the first adapter found in the process, and it is written even if the
  // device request below then fails.
  std::call_once(g_start_line, [&] {
    // A log line, never standard output: the renderer's standard output carries only its reply lines.
    base::log_info(fmt::format("gpu: {} timestamp queries {} ({})", adapter->info().name, ts ? "yes" : "no",
                               ts ? "per-pass GPU timestamps" : "CPU submit proxy"));
  });
  DeviceDescriptor descriptor;
  descriptor.label = "show-render";
  // `request_device` refuses a feature that the adapter lacks, so these two are asked for only
  // when offered.
  if (bc) descriptor.required_features.push_back(FeatureName::TextureCompressionBc);
  if (ts) descriptor.required_features.push_back(FeatureName::TimestampQuery);
  // Just the three texture dimensions are raised; the other limits keep the defaults of the
  // descriptor.
  Limits own = adapter->limits();
  descriptor.required_limits.max_texture_dimension_1d = own.max_texture_dimension_1d;
  descriptor.required_limits.max_texture_dimension_2d = own.max_texture_dimension_2d;
  descriptor.required_limits.max_texture_dimension_3d = own.max_texture_dimension_3d;
  auto device = adapter->request_device(descriptor);
  if (!device) return std::unexpected(fmt::format("GPU device: {}", device.error().message));

  Gpu gpu;
  // The callbacks and the queue are taken from the device before it is moved into the Gpu.
  gpu.lost = watch_loss(*device);
  gpu.serial = g_next_serial.fetch_add(1);
  gpu.bc_textures = bc;
  gpu.queue = device->get_queue();
  gpu.device = std::move(*device);
  gpu.adapter = std::move(*adapter);
  gpu.instance = std::move(instance);
  return gpu;
}

}  // namespace

// Both ways of opening a device take this one mutex and hold it until they return, so openings run
// one at a time.
std::unique_lock<std::mutex> open_lock() {
  static std::mutex mutex;
  return std::unique_lock(mutex);
}

std::expected<void, Error> wait_while_progressing(
    const std::function<std::expected<void, Error>(std::chrono::nanoseconds)>& wait_all,
    const std::function<SubmissionIndex()>& finished, std::chrono::nanoseconds hang) {
  // The starting point is read before the first wait, so work that finishes during that wait
  // counts as progress.
  SubmissionIndex seen = finished();
  for (;;) {
    auto waited = wait_all(hang);
    // Success and errors other than a timeout end the wait at once.
    if (waited || waited.error().type != ErrorType::Timeout) return waited;
    const SubmissionIndex now = finished();
    // With a hang limit of 10 s and 5 seen at the start, a timeout that finds 7 waits again; if
    // the next still finds 7, the GPU counts as hung. The total wait can thus be far longer than
    // the limit.
    if (now == seen) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(hang).count();
      return std::unexpected(
          Error{ErrorType::Timeout, fmt::format("timed out waiting for the GPU: no work finished in {} s", seconds)});
    }
    seen = now;
  }
}

std::expected<void, Error> Gpu::wait() const {
  return wait_while_progressing([&](std::chrono::nanoseconds limit) { return device.wait(std::nullopt, limit); },
                                [&] { return device.finished(); }, kHangLimit);
}

std::expected<Gpu, std::string> Gpu::with_instance(Instance instance, const Surface& surface) {
  auto lock = open_lock();
  // An empty surface is passed on as none, which turns off the presentation check.
  return open_device(std::move(instance), surface ? &surface : nullptr);
}

std::expected<Gpu, std::string> Gpu::headless(const InstanceDescriptor& descriptor) {
  auto lock = open_lock();
  auto instance = Instance::create(descriptor);
  if (!instance) return std::unexpected(fmt::format("no GPU adapter: {}", instance.error().message));
  return open_device(std::move(*instance), nullptr);
}

}  // namespace gpu
