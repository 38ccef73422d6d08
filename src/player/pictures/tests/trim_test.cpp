// The picture cache's table stays at 64 entries without ever dropping a
// running fetch.
#include <gtest/gtest.h>

#include <string>

#include "player/pictures/cache_table.hpp"

namespace player::pictures {
namespace {

// Opaque, so the stored first byte is still 10 if the image premultiplies.
stage_overlay::draw::Image picture() {
  return *stage_overlay::draw::Image::from_rgba(1, 1, {10, 20, 30, 255});
}

// 65 entries "k0" .. "k64" with last use 100 + i, all loading except those named.
CacheTable table_with(const std::vector<std::pair<int, Slot>>& others) {
  CacheTable table;
  // A higher number means a later use, so `k0` is the oldest entry.
  for (int i = 0; i < 65; ++i) table["k" + std::to_string(i)] = {static_cast<std::uint64_t>(100 + i), Loading{}};
  // Replaces the slot alone; the entry keeps the last use its number gave it.
  for (const auto& [i, slot] : others) table["k" + std::to_string(i)].slot = slot;
  return table;
}

// With 65 entries one has to go. Of `k50` and `k30` the latter was used at 130 against 150, so it
// goes; `k64` goes although it is the newest, since all others are loading.
TEST(Trim, RemovesTheLeastRecentlyUsedEntryThatIsNotLoading) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Slot>> others;
    std::optional<std::string> removed;
  } cases[] = {
      {"all loading: nothing goes", {}, std::nullopt},
      {"one ready entry goes", {{40, Ready{picture()}}}, "k40"},
      {"the older of two ready entries", {{50, Ready{picture()}}, {30, Ready{picture()}}}, "k30"},
      {"a failed entry goes like a ready one", {{50, Ready{picture()}}, {20, Failed{3, {}}}}, "k20"},
      {"loading entries older than all others stay", {{64, Ready{picture()}}}, "k64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CacheTable table = table_with(c.others);
    trim(table);
    EXPECT_EQ(table.size(), c.removed ? 64u : 65u);
    if (c.removed) {
      EXPECT_FALSE(table.contains(*c.removed));
    }
  }
}

TEST(Trim, AHolderKeepsAPictureTheTableGaveUp) {
  CacheTable table = table_with({{3, Ready{picture()}}});
  // `auto` makes this a copy of the image, not a reference into the table, so it may be read after
  // the entry is gone.
  const auto held = std::get<Ready>(table["k3"].slot).image;
  trim(table);
  ASSERT_FALSE(table.contains("k3"));
  EXPECT_EQ(held.pixels()[0], 10);
}

TEST(Trim, ASmallTableIsLeftAlone) {
  CacheTable table;
  // Every entry is failed and so could be removed; only the count of exactly 64 keeps them.
  for (int i = 0; i < 64; ++i) table["k" + std::to_string(i)] = {static_cast<std::uint64_t>(i), Failed{}};
  trim(table);
  EXPECT_EQ(table.size(), 64u);
}

}  // namespace
}  // namespace player::pictures
