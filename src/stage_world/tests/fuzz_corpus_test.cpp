// Replays the committed fuzz corpus (seeds and every input that once failed)
// through the planner's properties, so they hold in every build.
#include <gtest/gtest.h>

#include <filesystem>

#include "../fuzz/checks.hpp"
#include "base/files.hpp"
#include "test_support/test_data.hpp"

namespace {

TEST(FuzzCorpus, EveryCommittedPackageKeepsThePlannerProperties) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::test_data() / "fuzz")) {
    const auto bytes = base::read_file(entry.path());
    ASSERT_TRUE(bytes) << entry.path();
    EXPECT_EQ(stage_world_fuzz::check_plan(*bytes), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
