// The rig glow table's lookup.
#include "render/detail/classic/rig_glow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using render::classic::RigGlow;
using render::classic::RigGlowEntry;

// A table with the given cells filled, each entry's strength its cell number.
RigGlow table_with(std::initializer_list<int> filled) {
  RigGlow table;
  for (int k : filled) table.cells[k] = RigGlowEntry{.strength = static_cast<float>(k)};
  return table;
}

// The cell `at` chooses, -1 for none.
int chosen(const RigGlow& table, float pan, float level) {
  const RigGlowEntry* entry = table.at(pan, level);
  return entry ? static_cast<int>(entry->strength) : -1;
}

TEST(RigGlow, ChoosesTheCellOrTheNearestFilledOne) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    std::initializer_list<int> filled;
    float pan;
    float level;
    int want;
  };
  const RigGlow all = table_with({0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (const Row& row : {
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, -1.0f, 0.0f, 0},
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 1.0f, 1.0f, 8},  // upper bounds fall in the last zone and band
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 5.0f, -3.0f, 6},
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, -0.34f, 0.33f, 0},
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, -0.33f, 0.34f, 4},
           Row{{1, 7}, 0.2f, 0.5f, 1},  // a tie goes to the lower cell
           Row{{3, 2}, 0.0f, 1.0f, 3},  // the same pan zone beats a neighbouring one
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, kNaN, 1.0f, 2},  // NaN counts as the first zone or band
           Row{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 1.0f, kNaN, 6},
           Row{{}, 0.0f, 0.5f, -1},
           Row{{}, kNaN, kNaN, -1},
       }) {
    EXPECT_EQ(chosen(table_with(row.filled), row.pan, row.level), row.want) << row.pan << ", " << row.level;
  }
  EXPECT_EQ(chosen(all, 0.0f, 0.5f), 4);
}

}  // namespace
