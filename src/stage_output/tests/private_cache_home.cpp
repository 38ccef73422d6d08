// The scenewright children these tests start keep their cache files (the
// stage's pipeline cache, the driver's shader cache) out of the user's cache
// folder.
#include "gpu/testing/private_caches_environment.hpp"

namespace stage_output {
namespace {

const auto* const kCacheHome = ::testing::AddGlobalTestEnvironment(new gpu::testing::PrivateCachesEnvironment);

}  // namespace
}  // namespace stage_output
