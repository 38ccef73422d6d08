/*
 * Checks split_nal against a table of byte strings and the units expected from each, in order,
 * including input that yields no unit.
 */
#include "phone_decode/nal.hpp"

#include <gtest/gtest.h>

namespace phone_decode {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SplitNal, FindsUnitsAfterThreeAndFourByteStartCodes) {
  const std::pair<Bytes, std::vector<Bytes>> cases[] = {
      {{0, 0, 0, 1, 0x67, 1, 2, 0, 0, 1, 0x68, 3}, {{0x67, 1, 2}, {0x68, 3}}},
      {{0, 0, 1, 0x65, 9, 0, 0, 0, 0, 0, 1, 0x41, 0, 0}, {{0x65, 9}, {0x41}}},  // trailing zeros cut
      {{0, 0, 1, 0, 0, 0, 0, 0, 1, 0x41}, {{0x41}}},                              // an all-zero unit is left out
      {{0x65, 1, 2}, {}},                                                        // no start code
      {{0, 0}, {}},
      {{}, {}},
      {{0, 0, 1}, {}},
  };
  for (const auto& [data, units] : cases) {
    std::vector<Bytes> got;
    // Each unit is copied into its own vector so that the whole list compares with the expected
    // one, count and order included.
    for (const auto unit : split_nal(data)) got.emplace_back(unit.begin(), unit.end());
    EXPECT_EQ(got, units);
  }
}

}  // namespace
}  // namespace phone_decode
