// Replays the moov target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedMoovKeepsTheDemuxerProperties) {
  zz_testing::replay_corpus("moov", video_fuzz::check_moov);
}

}  // namespace
