// Replays the stream target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedServerAnswerKeepsTheClientProperties) {
  test_support::replay_corpus("stream", live_captions_fuzz::check_stream);
}

}  // namespace
