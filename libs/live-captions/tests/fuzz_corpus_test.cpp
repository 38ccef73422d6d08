// Replays the stream target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedServerAnswerKeepsTheClientProperties) {
  zz_testing::replay_corpus("stream", live_captions_fuzz::check_stream);
}

}  // namespace
