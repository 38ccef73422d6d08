// Replays the envelope target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedEnvelopeKeepsTheVerifierProperties) {
  test_support::replay_corpus("envelope", help_proto_fuzz::check_envelope);
}

}  // namespace
