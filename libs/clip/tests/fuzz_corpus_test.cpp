// Replays the clip target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"
#include "testing/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedClipFileKeepsTheReaderProperties) {
  zz_testing::TempDir scratch;
  zz_testing::replay_corpus("clip", [&](std::string_view bytes) { return clip_fuzz::check_clip_file(bytes, scratch.path()); });
}

}  // namespace
