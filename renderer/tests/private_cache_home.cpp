// The stage code these tests run, in process and in the scenewright children
// they start, keeps its cache files (the stage's pipeline cache) in a folder
// of the test program's own, never in the user's cache folder; the driver's
// shader cache lives in the test output folder, kept from run to run, so the
// children's cinematic scenes do not each compile for seconds.
#include "gpu/testing/private_caches_environment.hpp"

namespace renderer {
namespace {

const auto* const kCacheHome = ::testing::AddGlobalTestEnvironment(new gpu::testing::PrivateCachesEnvironment);

}  // namespace
}  // namespace renderer
