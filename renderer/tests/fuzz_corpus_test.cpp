// Replays the scene target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"
#include "test_support/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedSceneKeepsTheWorldLoaderProperties) {
  test_support::TempDir assets;
  test_support::replay_corpus("scene", [&](std::string_view bytes) { return renderer_fuzz::check_scene(bytes, assets.path()); });
}

}  // namespace
