// Replays the moov target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedMoovKeepsTheDemuxerProperties) {
  test_support::replay_corpus("moov", video_fuzz::check_moov);
}

}  // namespace
