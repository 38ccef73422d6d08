// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the fuzz targets' properties, so that they hold in every build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../fuzz/checks.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::size_t replay(const std::string& target, const std::function<std::string(std::string_view)>& check) {
  const char* data = std::getenv("ZZ_TEST_DATA");
  EXPECT_NE(data, nullptr);
  if (!data) return 0;
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(data) / "fuzz" / target)) {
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
