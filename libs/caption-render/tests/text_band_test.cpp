/*
 * Checks the search for the caption strip, first with the built-in obstacles and then with small
 * lists that each exercise one rule of the sweep.
 */
#include <gtest/gtest.h>

#include <vector>

#include "caption_render/layout.hpp"

namespace caption_render::layout {
namespace {

TEST(TextBand, TheFixedObstaclesLeaveTheBandAbove1150) {
  ASSERT_EQ(obstacles().size(), 6u);
  // Between rows 260 and 1150 the obstacles cover 260 to 316 and 360 to 1000. That leaves gaps of
  // 44 and 150 rows, and the larger one wins.
  EXPECT_EQ(text_band(), (Rect{60, 1000, 840, 150}));
}

TEST(TextBand, OtherObstacleLists) {
  struct Case {
    const char* what;
    std::vector<Rect> obstacles;
    std::optional<Rect> band;
  };
  // In the tie case both gaps are 40 rows, 260 to 300 and 500 to 540. Starting the second obstacle
  // at 530 shrinks the later gap to 30, so the first one stays.
  const std::vector<Case> cases = {
      {"none at all", {}, Rect{60, 260, 840, 890}},
      {"the whole range covered", {{0, 0, 1080, 1920}}, std::nullopt},
      {"outside the text columns", {{930, 300, 150, 800}, {0, 300, 60, 800}, {900, 300, 50, 800}},
       Rect{60, 260, 840, 890}},
      {"touching the columns' edges", {{899, 300, 10, 800}}, Rect{60, 1100, 840, 50}},
      {"above and below the range", {{0, 0, 1080, 260}, {0, 1150, 1080, 770}}, Rect{60, 260, 840, 890}},
      {"a later gap as large replaces the first", {{0, 300, 1080, 200}, {0, 540, 1080, 800}}, Rect{60, 500, 840, 40}},
      {"a smaller later gap does not", {{0, 300, 1080, 200}, {0, 530, 1080, 800}}, Rect{60, 260, 840, 40}},
      {"overlapping obstacles in any order", {{0, 700, 1080, 100}, {0, 300, 1080, 450}}, Rect{60, 800, 840, 350}},
      {"the gap at the bottom", {{0, 260, 1080, 100}}, Rect{60, 360, 840, 790}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_band(c.obstacles), c.band) << c.what;
}

}  // namespace
}  // namespace caption_render::layout
