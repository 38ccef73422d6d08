// Replays the report target's committed corpus through its properties.
#include <gtest/gtest.h>

#include "../fuzz/checks.hpp"
#include "test_support/fuzz_corpus.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedReportKeepsTheReaderProperties) {
  test_support::replay_corpus("report", [](std::string_view bytes) {
    return streamdeck_fuzz::check_report({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  });
}

}  // namespace
