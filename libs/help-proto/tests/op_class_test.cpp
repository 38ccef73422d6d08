/*
 * Checks that op_class sorts an operation name into Read or Change only on an exact match.
 */
#include "help_proto/op_class.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace help_proto {
namespace {

TEST(OpClass, NamesMatchExactly) {
  // Near misses must give Unknown: another case, a trailing space, or a mere prefix such as
  // "app.settings".
  const std::vector<std::pair<std::string, OpClass>> cases = {
      {"app.log", OpClass::Read},          {"app.settings.get", OpClass::Read},
      {"camera.list", OpClass::Read},      {"undo", OpClass::Change},
      {"app.settings.set", OpClass::Change}, {"camera.consent.set", OpClass::Change},
      {"Undo", OpClass::Unknown},          {"app.log ", OpClass::Unknown},
      {"", OpClass::Unknown},              {"app.settings", OpClass::Unknown},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(op_class(name), expected) << '"' << name << '"';
}

}  // namespace
}  // namespace help_proto
