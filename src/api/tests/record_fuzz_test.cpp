#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "record_checks.hpp"
#include "test_support/test_data.hpp"

namespace api {
namespace {

// Inputs the record fuzz target found or started from, replayed in every build.
TEST(RecordFuzz, InputsRoundTrip) {
  const std::filesystem::path folder = test_support::test_data() / "record-fuzz";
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
