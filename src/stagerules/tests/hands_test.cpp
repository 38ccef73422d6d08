// The raised-hands detector as frame scripts, and the process's feed with its
// switch and hook.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "stagerules/hands.hpp"
#include "test_support/float_specials.hpp"

namespace stagerules {
namespace {

using Clock = HandsDetector::Clock;
const Clock::time_point kStart = Clock::now();

struct Frame {
  std::uint64_t ms;
  float a;
  float b;
  std::uint64_t view = 7;
  float scale = 1.0f;
};

// The times of the frames that fired, joined by blanks.
std::string fired(const std::vector<Frame>& frames) {
  HandsDetector detector;
  std::string out;
  for (const Frame& f : frames)
    if (detector.frame({f.a, f.b}, kStart + std::chrono::milliseconds(f.ms), f.view, f.scale))
      out += (out.empty() ? "" : " ") + fmt::format("{}", f.ms);
  return out;
}

// Frames every `step` ms from `from` to `to` (inclusive) with the same levels.
std::vector<Frame> steady(std::uint64_t from, std::uint64_t to, float a, float b, std::uint64_t step = 100) {
  std::vector<Frame> out;
  for (std::uint64_t t = from; t <= to; t += step) out.push_back({t, a, b});
  return out;
}

using test_support::kNaN;

struct HandsCase {
  std::string name;
  std::vector<Frame> frames;
  std::string fired;
};

TEST(Hands, FrameScripts) {
  const std::vector<HandsCase> cases{
      {"raised hands fire once the view has been steady 1 s, then hold", steady(0, 3000, 1.0f, 6.5f), "1000"},
      {"lowered and raised again within 8 s: no firing, and hands must drop again",
       {{0, 1, 1}, {1000, 7, 1}, {1100, 1, 2}, {1200, 7, 1}, {9100, 7, 1}, {9200, 2.4f, 0}, {9300, 6, 0}},
       "1000 9300"},
      {"hands between 2.5 and 6 neither fire nor lower",
       {{0, 1, 1}, {1000, 7, 1}, {1100, 3, 3}, {9500, 7, 7}, {9600, 2, 2}, {9700, 6, 1}}, "1000 9700"},
      {"a scale jump over 30 % fires nothing on that frame",
       {{0, 1, 1}, {1000, 1, 1, 7, 1.0f}, {1100, 7, 1, 7, 1.31f}, {1200, 7, 1, 7, 1.31f}}, "1200"},
      {"a scale change of 30 % is steady", {{0, 1, 1, 7, 1.0f}, {1000, 7, 1, 7, 1.3f}}, "1000"},
      {"a new view holds detection for 1000 ms",
       {{0, 1, 1}, {1500, 1, 1, 8}, {2000, 7, 7, 8}, {2499, 7, 7, 8}, {2500, 7, 7, 8}}, "2500"},
      {"a second frame in the same millisecond is passed over",
       {{0, 1, 1}, {1000, 1, 1}, {1000, 9, 9}, {1001, 9, 9}}, "1001"},
      {"a level that is not a number gives way to the other", {{0, 1, 1}, {1000, kNaN, 6}}, "1000"},
      {"two levels that are not numbers keep raised hands raised",
       {{0, 1, 1}, {1000, 9, 9}, {1100, kNaN, kNaN}, {9500, 9, 9}, {9600, 0, 0}, {9700, 9, 9}}, "1000 9700"},
      {"the view key at start is 0: a view of 0 is armed at once", {{0, 9, 9, 0}}, "0"},
  };
  for (const HandsCase& c : cases) EXPECT_EQ(fired(c.frames), c.fired) << c.name;
}

struct ShowFrame {
  float a;
  float b;
};
std::vector<ShowFrame> g_show;  // what the show heard, on this thread only
int g_hooked = 0;

TEST(Hands, TheShowHearsEveryFrameAndTheHookOnlyWhileTheSwitchIsOn) {
  Hands trigger;
  set_hands_hook(trigger, [] { ++g_hooked; });
  set_hands_hook(trigger, [] { g_hooked += 100; });  // the first hook stays
  EXPECT_TRUE(hands_hook_installed(trigger));
  const auto show = [](float a, float b, Clock::time_point) { g_show.push_back({a, b}); };
  const auto feed = [&](std::uint64_t ms, float level) {
    feed_hands(trigger, show, {level, 0}, kStart + std::chrono::milliseconds(ms), 0, 1.0f);
  };

  set_hands(trigger, false);
  feed(0, 9);  // the detector is left alone: its clock does not start
  EXPECT_EQ(g_hooked, 0);
  set_hands(trigger, true);
  feed(10'000, 9);
  feed(10'100, 0);
  set_hands(trigger, false);
  feed(10'200, 9);
  set_hands(trigger, true);
  feed(18'000, 9);  // 8 s after the first detection, counted from its own first frame
  EXPECT_EQ(g_hooked, 2);
  EXPECT_EQ(g_show.size(), 5u);
  set_hands(trigger, false);
}

}  // namespace
}  // namespace stagerules
