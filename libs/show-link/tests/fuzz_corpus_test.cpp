// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz target's property, so that it holds in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../fuzz/checks.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperty) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::test_data() / "fuzz")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(show_link_fuzz::check_msg(text.str()), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
