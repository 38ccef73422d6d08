// Replays the scene target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"
#include "testing/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedSceneKeepsTheWorldLoaderProperties) {
  zz_testing::TempDir assets;
  zz_testing::replay_corpus("scene", [&](std::string_view bytes) { return renderer_fuzz::check_scene(bytes, assets.path()); });
}

}  // namespace
