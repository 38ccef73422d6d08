#pragma once
// Support for tests of GPU code (link zz::gpu_testing): Mesa's software
// device, and the validation layer with its messages collected.
#include <mutex>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "gpu/pass_timing.hpp"
#include "gpu/types.hpp"

namespace gpu::testing {

// Points the Vulkan loader at lavapipe unless VK_DRIVER_FILES or
// VK_ICD_FILENAMES already choose a driver, and keeps the driver loaded for
// the life of the process: it keeps allocations in its own globals, which the
// leak checker would otherwise report once the loader unloads it. The
// driver's shader cache stays out of the user's cache folder
// (`keep_driver_cache_private`).
void use_software_driver();

// Every validation message of the process, so that tests can fail on them.
class ValidationLog {
 public:
  void add(const std::string& message);
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};
ValidationLog& validation_log();

// An instance descriptor with the validation layer on, feeding `validation_log`,
// whose devices' waits give up only when the device has hung.
InstanceDescriptor validating_instance();

// One frame of `passes` empty compute passes timed by `timer`, its
// timestamps resolved: the caller submits the encoder and then maps them.
CommandEncoder timed_passes(const Device& device, PassTimer& timer, std::size_t passes);

}  // namespace gpu::testing
