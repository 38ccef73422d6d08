// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so that they hold in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../fuzz/checks.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"

namespace {

namespace fs = std::filesystem;

std::size_t replay(const std::string& target, const std::function<std::string(std::string_view)>& check) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(test_support::test_data() / "fuzz" / target)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(check(bytes.str()), "") << entry.path();
    ++count;
  }
  return count;
}

TEST(FuzzCorpus, EveryCommittedInputKeepsItsProperty) {
  test_support::TempDir scratch;
  EXPECT_GT(replay("pack", [&](std::string_view b) { return show_trans_fuzz::check_pack(b, scratch.path()); }), 0u);
  EXPECT_GT(replay("rle", show_trans_fuzz::check_rle), 0u);
  EXPECT_GT(replay("meta", [&](std::string_view b) { return show_trans_fuzz::check_meta(b, scratch.path()); }), 0u);
}

}  // namespace
