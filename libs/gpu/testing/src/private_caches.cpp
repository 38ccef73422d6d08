/*
 * Chooses cache folders by setting environment variables, which programs started later inherit. A
 * driver cache already chosen from outside wins over the ones picked here. The constructor settles
 * that cache before it points XDG_CACHE_HOME at an emptied folder named after the process id.
 */
#include "gpu/testing/private_caches.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace gpu::testing {

void keep_driver_cache_private() {
  if (std::getenv("MESA_SHADER_CACHE_DIR")) return;
  const char* shared = std::getenv("ZZ_TEST_DRIVER_CACHE");
  const char* output = std::getenv("ZZ_TEST_OUTPUT");
  if ((!shared || !*shared) && (!output || !*output)) {
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    return;
  }
  const std::filesystem::path folder =
      shared && *shared ? std::filesystem::path(shared) : std::filesystem::path(output) / "mesa-shader-cache";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  ::setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
}

PrivateCaches::PrivateCaches()
    : folder_(std::filesystem::temp_directory_path() / ("zz-" + std::to_string(::getpid()) + "-cache-home")) {
  keep_driver_cache_private();
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
}

PrivateCaches::~PrivateCaches() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace gpu::testing
