// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so they hold in every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/checks.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperties) {
  const char* data = std::getenv("ZZ_TEST_DATA");
  ASSERT_NE(data, nullptr);
  const std::filesystem::path dir = std::filesystem::path(data) / "fuzz";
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
