#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "record_checks.hpp"

namespace api {
namespace {

// Inputs the record fuzz target found or started from, replayed in every build.
TEST(RecordFuzz, InputsRoundTrip) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("ZZ_TEST_DATA")) / "record-fuzz";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string input(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(record_fuzz::check(input), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace api
