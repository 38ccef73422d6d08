/*
 * Checks how displays get unique ids and how a plain name leads to a numbered twin. Repeated names
 * are numbered #2, #3 by assign_ids. The lookup in legacy_display searches for ids of that form.
 */
#include "stage_overlay/display.hpp"

#include <gtest/gtest.h>

namespace stage_overlay::display {
namespace {

using Names = std::vector<std::optional<std::string>>;
using Ids = std::vector<std::string>;

// A missing or empty name becomes display- plus its index from 0. Numbering comes after that, so a
// real display-1 at index 0 turns the generated one at index 1 into display-1#2.
TEST(AssignIds, NumbersRepeatedAndMissingNames) {
  EXPECT_EQ(assign_ids(Names{"A", "A", std::nullopt, ""}), (Ids{"A", "A#2", "display-2", "display-3"}));
  EXPECT_EQ(assign_ids(Names{"display-1", std::nullopt}), (Ids{"display-1", "display-1#2"}));
  EXPECT_EQ(assign_ids(Names{"LG", "Dell", "LG", "LG"}), (Ids{"LG", "Dell", "LG#2", "LG#3"}));
  EXPECT_EQ(assign_ids(Names{}), Ids{});
}

struct LegacyCase {
  const char* name;
  std::vector<Connected> displays;
  std::optional<std::string> expected;
};

class LegacyDisplay : public testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyDisplay, PicksTheSecondaryTwin) {
  EXPECT_EQ(legacy_display("n", GetParam().displays), GetParam().expected);
}

// A result needs the plain name on a primary display, and the name with # and a 32-bit unsigned
// number on one that is not primary. 4294967295 still fits; 4294967296 does not.
const LegacyCase kLegacy[] = {
    {"PrimaryThenTwin", {{"n", true}, {"n#2", false}}, "n#2"},
    {"OnlyOne", {{"n", true}}, std::nullopt},
    {"FirstIsNotPrimary", {{"n", false}, {"n#2", false}}, std::nullopt},
    {"AllPrimary", {{"n", true}, {"n#2", true}}, std::nullopt},
    {"OthersIgnored", {{"m", false}, {"n", true}, {"x", false}, {"n#3", false}}, "n#3"},
    {"PlusSign", {{"n", true}, {"n#+2", false}}, "n#+2"},
    {"NotANumber", {{"n", true}, {"n#two", false}}, std::nullopt},
    {"EmptyNumber", {{"n", true}, {"n#", false}}, std::nullopt},
    {"NegativeNumber", {{"n", true}, {"n#-2", false}}, std::nullopt},
    {"BeyondThirtyTwoBits", {{"n", true}, {"n#4294967296", false}}, std::nullopt},
    {"LargestThirtyTwoBits", {{"n", true}, {"n#4294967295", false}}, "n#4294967295"},
    {"LongerName", {{"n", true}, {"nn", false}}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, LegacyDisplay, testing::ValuesIn(kLegacy),
                         [](const testing::TestParamInfo<LegacyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace stage_overlay::display
