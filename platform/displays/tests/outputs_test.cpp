// Under the test display (a single-screen Xvfb) RandR shows one output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "displays/displays.hpp"

namespace displays {
namespace {

TEST(ActiveOutputs, TheTestScreenIsOneNamedOutputAtTheOrigin) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const auto found = list();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].id.empty());
  EXPECT_EQ(found[0].id, found[0].output.name);
  EXPECT_EQ(found[0].output.x, 0);
  EXPECT_EQ(found[0].output.y, 0);
  EXPECT_GT(found[0].output.width, 0u);
  EXPECT_GT(found[0].output.height, 0u);
}

}  // namespace
}  // namespace displays
