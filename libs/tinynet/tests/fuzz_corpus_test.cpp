// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz target's properties, so they hold in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/checks.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedWeightsFileKeepsItsProperties) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::test_data() / "fuzz")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(tinynet_fuzz::check_parse(std::as_bytes(std::span(text))), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
