// Replays the packet reader's committed fuzz corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedPacketKeepsTheReaderProperties) {
  test_support::replay_corpus("message", mdns_fuzz::check_message);
}

}  // namespace
