// The stage code these tests run, in process and in the scenewright children
// they start, keeps its cache files (the stage's pipeline cache) in a folder
// of the test program's own, never in the user's cache folder. The driver's
// shader cache stays where it was: it is the driver's, not the stage's, and
// the children's cinematic scenes would each compile for seconds without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/user_dirs.hpp"

namespace renderer {
namespace {

class PrivateCacheHome : public ::testing::Environment {
 public:
  // Before any test runs, while the process has no other thread to read the
  // environment.
  void SetUp() override {
    if (!std::getenv("MESA_SHADER_CACHE_DIR")) {
      if (const auto user = base::user_dir(base::UserDir::cache)) ::setenv("MESA_SHADER_CACHE_DIR", user->c_str(), 1);
    }
    folder_ = std::filesystem::temp_directory_path() / ("zz-" + std::to_string(::getpid()) + "-cache-home");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

const auto* const kCacheHome = ::testing::AddGlobalTestEnvironment(new PrivateCacheHome);

}  // namespace
}  // namespace renderer
