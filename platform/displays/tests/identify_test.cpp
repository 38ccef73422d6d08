/*
 * Checks the ids that identify gives three outputs: a first name stays as it is, a repeated one
 * gets "#2", and an unnamed third output takes its zero-based index, "display-2".
 */
#include <gtest/gtest.h>

#include "displays/displays.hpp"

namespace displays {
namespace {

TEST(Identify, NamesRepeatsAndUnnamedOutputsInListOrder) {
  const std::vector<Output> outputs{
      {"A", 0, 0, 1920, 1080, false, {}}, {"A", 1920, 0, 1920, 1080, true, {}}, {"", -1280, 0, 1280, 1024, false, {}}};
  const auto named = identify(outputs);
  ASSERT_EQ(named.size(), 3u);
  EXPECT_EQ(named[0].id, "A");
  EXPECT_EQ(named[1].id, "A#2");
  EXPECT_EQ(named[2].id, "display-2");
  for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(named[i].output, outputs[i]);
  EXPECT_TRUE(identify({}).empty());
}

}  // namespace
}  // namespace displays
