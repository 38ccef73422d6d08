// Every scenewright a test starts keeps Mesa's software Vulkan driver loaded
// until it exits. The driver keeps some allocations past the end of its
// device, and the Vulkan loader unloads it before the leak checker runs: its
// frames then have no module name and the driver's leak suppression cannot
// name them, so a clean run would end with the leak checker's status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace renderer {
namespace {

class SoftwareDriverPreload : public ::testing::Environment {
 public:
  // Before any test runs, while the process has no other thread to read the
  // environment.
  void SetUp() override {
    ::setenv("LD_PRELOAD", "libvulkan_lvp.so", 1);
    // The sanitizer runtime refuses to start behind a preloaded library unless told it may.
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string joined = options ? std::string(options) + ":" : std::string();
    ::setenv("ASAN_OPTIONS", (joined + "verify_asan_link_order=0").c_str(), 1);
  }
};

const auto* const kPreload = ::testing::AddGlobalTestEnvironment(new SoftwareDriverPreload);

}  // namespace
}  // namespace renderer
