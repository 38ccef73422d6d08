// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz target's property, so that it holds in every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/checks.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperty) {
  const char* data = std::getenv("ZZ_TEST_DATA");
  ASSERT_NE(data, nullptr);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data) / "fuzz")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(show_link_fuzz::check_msg(text.str()), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
