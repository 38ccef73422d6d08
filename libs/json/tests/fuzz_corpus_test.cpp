// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so they hold in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/checks.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperties) {
  const std::filesystem::path dir = test_support::test_data() / "fuzz";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(json_fuzz::check_parse(text.str()), "") << entry.path();
    EXPECT_EQ(json_fuzz::check_records(text.str()), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
