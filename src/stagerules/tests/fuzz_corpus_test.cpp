// Replays the rules target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "testing/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedTextKeepsTheReaderProperties) {
  zz_testing::replay_corpus("rules", [](std::string_view text) { return stagerules_fuzz::check_text(text); });
}

}  // namespace
