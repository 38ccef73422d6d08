// Replays the envelope target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedEnvelopeKeepsTheVerifierProperties) {
  zz_testing::replay_corpus("envelope", help_proto_fuzz::check_envelope);
}

}  // namespace
