// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz target's properties, so they hold in every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/checks.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedWeightsFileKeepsItsProperties) {
  const char* data = std::getenv("ZZ_TEST_DATA");
  ASSERT_NE(data, nullptr);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(tinynet_fuzz::check_parse(std::as_bytes(std::span(text))), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
