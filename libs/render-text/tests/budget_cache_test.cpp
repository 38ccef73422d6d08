/*
 * Checks the byte accounting and eviction order of BudgetCache, and the fixed outputs of the
 * seeded hash.
 */
#include <gtest/gtest.h>

#include "render_text/budget_cache.hpp"
#include "render_text/word_mesh.hpp"

namespace mesh = render_text::mesh;

namespace {
std::shared_ptr<const int> value(int v) { return std::make_shared<const int>(v); }
}  // namespace

TEST(BudgetCache, EvictsLeastRecentlyUsedUntilUnderBudget) {
  mesh::BudgetCache<int, int> cache(100);
  cache.insert(1, value(1), 40);
  cache.insert(2, value(2), 40);
  ASSERT_TRUE(cache.get(1));  // 1 is now newer than 2
  // Three entries of 40 make 120, over the budget of 100, so one must go. The get above made 2 the
  // oldest, which leaves 80.
  cache.insert(3, value(3), 40);
  EXPECT_TRUE(cache.get(1));
  EXPECT_FALSE(cache.get(2));
  EXPECT_TRUE(cache.get(3));
  EXPECT_EQ(cache.total_bytes(), 80u);
}

TEST(BudgetCache, ReplacingAKeyTakesItsOldSizeOff) {
  mesh::BudgetCache<int, int> cache(100);
  cache.insert(1, value(1), 60);
  // If the old size were kept the total would read 90 instead of 30.
  cache.insert(1, value(5), 30);
  EXPECT_EQ(cache.total_bytes(), 30u);
  EXPECT_EQ(*cache.get(1), 5);
}

TEST(BudgetCache, AnEntryAloneOverBudgetStaysAndEvictsTheRest) {
  mesh::BudgetCache<int, int> cache(100);
  cache.insert(1, value(1), 10);
  auto held = cache.get(1);
  // Evicting entry 1 cannot bring 500 under 100, yet the newest entry must stay usable.
  cache.insert(2, value(2), 500);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(cache.get(2));
  EXPECT_EQ(*held, 1);  // a value handed out stays valid after eviction
}

TEST(SeededHash, MatchesTheSplitMix64Reference) {
  // The first output of SplitMix64 seeded with 0 is 0xE220A8397B1DCDAF.
  std::uint64_t state = 0;
  EXPECT_EQ(mesh::splitmix64(state), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(mesh::seeded_hash(0, 0), 0xE220A8397B1DCDAFull);
  std::uint64_t rotated = 1ull << 32;
  // Input 1 rotated by 32 bits is 1 << 32, so both sides start from the same state.
  EXPECT_EQ(mesh::seeded_hash(1, 0), mesh::splitmix64(rotated));
  // The largest input is the one most likely to round up to 1.0.
  EXPECT_LT(mesh::unit_value(~0ull), 1.0f);
}
