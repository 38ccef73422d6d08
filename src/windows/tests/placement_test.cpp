#include "windows/placement.hpp"

#include <gtest/gtest.h>

namespace windows {
namespace {

TEST(Usable, NeedsEnoughOfTheRectangleOnOneMonitor) {
  const std::vector<shell::Monitor> one{{"A", 0, 0, 1920, 1080}};
  const std::vector<shell::Monitor> left_of_zero{{"B", -1920, 0, 1920, 1080}, {"A", 0, 0, 1920, 1080}};
  struct Case {
    Geometry saved;
    const std::vector<shell::Monitor>* monitors;
    bool usable;
  } cases[] = {
      {{-990, 100, 1000, 700}, &one, false},          // 10 pixels across
      {{-920, 100, 1000, 700}, &one, true},           // exactly 80
      {{100, 1000, 1000, 700}, &one, true},           // exactly 80 down
      {{100, 1001, 1000, 700}, &one, false},          // 79 down
      {{1860, 100, 60, 700}, &one, true},             // 60 wide, all of it on the monitor
      {{1861, 100, 60, 700}, &one, false},            // one pixel off
      {{0, 0, 0, 700}, &one, false},                  // never applied without a width
      {{0, 0, 1000, 0}, &one, false},                 // nor a height
      {{-990, 100, 1000, 700}, &left_of_zero, true},  // on the monitor left of the origin
      {{100, 100, 1000, 700}, nullptr, false},        // no monitors
      {{2147483600, 2147483600, 4000000000, 4000000000}, &one, false},  // far out, no wrap-around
  };
  for (const Case& c : cases) {
    const std::vector<shell::Monitor> none;
    EXPECT_EQ(usable(c.saved, c.monitors ? *c.monitors : none), c.usable)
        << c.saved.x << "," << c.saved.y << " " << c.saved.width << "x" << c.saved.height;
  }
}

TEST(Tracked, RecordsTheWindowUnlessMinimisedOrUnreadable) {
  const std::optional<Geometry> earlier = Geometry{5, 6, 700, 500, false};
  const WindowReading moved{false, shell::Point{-30, 40}, shell::Size{800, 600}, false};
  EXPECT_EQ(tracked(moved, earlier), (Geometry{-30, 40, 800, 600, false}));
  EXPECT_EQ(tracked(moved, std::nullopt), (Geometry{-30, 40, 800, 600, false}));

  WindowReading minimised = moved;
  minimised.minimized = true;
  EXPECT_FALSE(tracked(minimised, earlier));
  WindowReading no_position = moved;
  no_position.position.reset();
  EXPECT_FALSE(tracked(no_position, earlier));
  WindowReading no_size = moved;
  no_size.size.reset();
  EXPECT_FALSE(tracked(no_size, earlier));
  WindowReading empty = moved;
  empty.size = shell::Size{0, 600};
  EXPECT_FALSE(tracked(empty, earlier));
}

TEST(Tracked, MaximisingKeepsTheEarlierRectangle) {
  const WindowReading maximised{false, shell::Point{0, 0}, shell::Size{1920, 1050}, true};
  EXPECT_EQ(tracked(maximised, Geometry{5, 6, 700, 500, false}), (Geometry{5, 6, 700, 500, true}));
  // Without an earlier entry the maximised size is all there is.
  EXPECT_EQ(tracked(maximised, std::nullopt), (Geometry{0, 0, 1920, 1050, true}));
  // Leaving the maximised state records the size it returns to.
  const WindowReading restored{false, shell::Point{5, 6}, shell::Size{700, 500}, false};
  EXPECT_EQ(tracked(restored, Geometry{5, 6, 700, 500, true}), (Geometry{5, 6, 700, 500, false}));
}

}  // namespace
}  // namespace windows
