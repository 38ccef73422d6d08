/*
 * Checks that the registry keeps one object per type: a second registration is refused and leaves
 * the first in place, and clearing it makes lookups give null again.
 */
#include "shell/state.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct Board {
  int value = 0;
};
struct Other {};

TEST(StateRegistry, FirstRegistrationStays) {
  StateRegistry registry;
  EXPECT_EQ(registry.try_get<Board>(), nullptr);
  EXPECT_TRUE(registry.manage(std::make_shared<Board>(Board{1})));
  EXPECT_FALSE(registry.manage(std::make_shared<Board>(Board{2})));
  EXPECT_EQ(registry.get<Board>()->value, 1);
  EXPECT_EQ(registry.try_get<Other>(), nullptr);
  registry.clear();
  EXPECT_EQ(registry.try_get<Board>(), nullptr);
}

}  // namespace
}  // namespace shell
