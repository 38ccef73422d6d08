// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so that they hold in every build.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedFileKeepsTheReaderProperties) {
  test_support::replay_corpus("character", character_fuzz::check_character);
  test_support::replay_corpus("clip", character_fuzz::check_clip);
  test_support::replay_corpus("pack", character_fuzz::check_pack);
}

}  // namespace
