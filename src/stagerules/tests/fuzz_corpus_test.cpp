// Replays the rules target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedTextKeepsTheReaderProperties) {
  test_support::replay_corpus("rules", [](std::string_view text) { return stagerules_fuzz::check_text(text); });
}

}  // namespace
