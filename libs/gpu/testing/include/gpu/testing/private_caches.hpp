#pragma once
// The cache folders of a test program and of the programs it starts, kept
// out of the user's cache folder (link zz::gpu_testing).
#include <filesystem>

namespace gpu::testing {

// Points the driver's shader cache (MESA_SHADER_CACHE_DIR), unless it is
// already set, at the folder ZZ_TEST_DRIVER_CACHE names (the software-GPU
// test entries share one, kept across build folders), else at a folder in the
// module's test output (ZZ_TEST_OUTPUT, which the test runner sets): kept from
// run to run, so that the driver compiles a shader once, never in the user's
// cache folder. Without either the driver keeps no shader cache.
// Call it before any other thread reads the environment.
void keep_driver_cache_private();

// For its life the user's cache folder (XDG_CACHE_HOME) is a fresh folder of
// the program's own, and the driver's shader cache is kept private as above;
// the folder is removed with it. Made before any other thread reads the
// environment, e.g. in a test environment's SetUp.
class PrivateCaches {
 public:
  PrivateCaches();
  ~PrivateCaches();
  PrivateCaches(const PrivateCaches&) = delete;
  PrivateCaches& operator=(const PrivateCaches&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace gpu::testing
