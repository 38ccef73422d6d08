// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so that they hold in every build.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedFileKeepsTheReaderProperties) {
  zz_testing::replay_corpus("character", character_fuzz::check_character);
  zz_testing::replay_corpus("clip", character_fuzz::check_clip);
  zz_testing::replay_corpus("pack", character_fuzz::check_pack);
}

}  // namespace
