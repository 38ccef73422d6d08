// Replays the picture fuzz corpus (seeds and every input that once failed)
// through the fuzz target's checks, so they hold in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../fuzz/checks.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(PictureFuzzCorpus, EveryCommittedInputKeepsTheDecodersPromises) {
  const std::filesystem::path dir = test_support::test_data() / "decode-fuzz";
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(pictures_fuzz::check_decode(bytes), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
