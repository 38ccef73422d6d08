// Replays the clip target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"
#include "test_support/temp_dir.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedClipFileKeepsTheReaderProperties) {
  test_support::TempDir scratch;
  test_support::replay_corpus("clip", [&](std::string_view bytes) { return clip_fuzz::check_clip_file(bytes, scratch.path()); });
}

}  // namespace
