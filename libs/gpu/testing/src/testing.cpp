#include "gpu/testing/software_driver.hpp"

#include <dlfcn.h>
#include <glob.h>

#include <cstdlib>
#include <utility>

#include "gpu/testing/private_caches.hpp"

namespace gpu::testing {

void use_software_driver() {
  static std::once_flag once;
  std::call_once(once, [] {
    keep_driver_cache_private();
    if (!std::getenv("VK_DRIVER_FILES") && !std::getenv("VK_ICD_FILENAMES")) {
      glob_t found{};
      if (glob("/usr/share/vulkan/icd.d/lvp_icd.*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        setenv("VK_DRIVER_FILES", found.gl_pathv[0], 0);
      globfree(&found);
    }
    // Never closed: the handle pins the driver.
    dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  });
}

void ValidationLog::add(const std::string& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
}

std::vector<std::string> ValidationLog::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

ValidationLog& validation_log() {
  static ValidationLog log;
  return log;
}

InstanceDescriptor validating_instance() {
  InstanceDescriptor descriptor;
  descriptor.validation = true;
  descriptor.on_validation_message = [](const std::string& message) { validation_log().add(message); };
  // Lavapipe under the sanitizers, beside a test per core, can take minutes
  // for a full-size frame; a limit that a slow frame reaches fails a test by
  // the machine's load, not by a fault.
  descriptor.least_wait = std::chrono::minutes(5);
  return descriptor;
}

CommandEncoder timed_passes(const Device& device, PassTimer& timer, std::size_t passes) {
  timer.begin_frame();
  auto encoder = device.create_command_encoder();
  for (std::size_t i = 0; i < passes; ++i) {
    auto writes = timer.pass_writes(i);
    ComputePassDescriptor d{"timed", std::nullopt};
    if (writes) d.timestamp_writes = writes->both();
    encoder.begin_compute_pass(d).end();
  }
  timer.resolve_timestamps(encoder);
  return encoder;
}

}  // namespace gpu::testing
