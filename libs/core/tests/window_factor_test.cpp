// An element window's visibility over time.
#include <gtest/gtest.h>

#include "core/window.hpp"

namespace {

using core::scene::Ease;
using core::visuals::Window;

// With a fade the factor is 0 up to start minus fade, climbs to 1 at start, holds through end and
// is back to 0 at end plus fade.
TEST(WindowFactor, RampsInBeforeStartAndOutAfterEnd) {
  struct Row {
    Window window;
    float t;
    float want;
  };
  // Without a fade the start is inside and the end is not: 1.0 gives 1, 2.0 gives 0.
  const Window hard{.start = 1.0f, .end = 2.0f, .fade = 0.0f};
  // With start 2 and fade 1 the progress on the way in is t - 1: Smooth at 1.25 gives 3 * 0.25^2 -
  // 2 * 0.25^3 = 0.15625, and Expo at 1.5 gives 1 - 2^-5 = 0.96875.
  auto ramp = [](Ease ease) { return Window{.start = 2.0f, .end = 5.0f, .fade = 1.0f, .ease = ease}; };
  auto wide = [](Ease ease, float fade) { return Window{.start = 10.0f, .end = 20.0f, .fade = fade, .ease = ease}; };
  for (const Row& row : {
           Row{hard, 0.99f, 0.0f}, Row{hard, 1.0f, 1.0f}, Row{hard, 1.99f, 1.0f}, Row{hard, 2.0f, 0.0f},
           Row{Window{.start = 1.0f, .end = 2.0f, .fade = -1.0f}, 1.5f, 1.0f},
           Row{ramp(Ease::Linear), 0.5f, 0.0f}, Row{ramp(Ease::Linear), 1.5f, 0.5f},
           Row{ramp(Ease::Linear), 3.0f, 1.0f}, Row{ramp(Ease::Linear), 5.75f, 0.25f},
           Row{ramp(Ease::Linear), 7.0f, 0.0f}, Row{ramp(Ease::Smooth), 1.25f, 0.15625f},
           Row{ramp(Ease::Cinematic), 1.5f, 0.5f}, Row{ramp(Ease::Expo), 2.0f, 1.0f},
           Row{ramp(Ease::Expo), 1.1f, 1.0f - 0.5f}, Row{ramp(Ease::Expo), 1.5f, 0.96875f},
           // A ten-second window with two-second fades outside it.
           Row{wide(Ease::Linear, 2.0f), 8.0f, 0.0f}, Row{wide(Ease::Linear, 2.0f), 9.0f, 0.5f},
           Row{wide(Ease::Linear, 2.0f), 10.0f, 1.0f}, Row{wide(Ease::Linear, 2.0f), 15.0f, 1.0f},
           Row{wide(Ease::Linear, 2.0f), 20.0f, 1.0f}, Row{wide(Ease::Linear, 2.0f), 21.0f, 0.5f},
           Row{wide(Ease::Linear, 2.0f), 22.0f, 0.0f}, Row{wide(Ease::Linear, 0.0f), 10.0f, 1.0f},
           Row{wide(Ease::Linear, 0.0f), 20.0f, 0.0f},
       }) {
    EXPECT_NEAR(row.window.factor(row.t), row.want, 1e-6f)
        << "fade " << row.window.fade << " ease " << static_cast<int>(row.window.ease) << " t " << row.t;
  }
  // A tiny fade still ramps, over at least a millisecond.
  const Window tiny{.start = 1.0f, .end = 2.0f, .fade = 1e-9f, .ease = Ease::Linear};
  // The ramp runs from 0.999 to 1.0, so 0.9995 is halfway. Float spacing just below 1 is about
  // 6e-8, which over a millisecond becomes an error near 6e-5, hence the wider tolerance.
  EXPECT_NEAR(tiny.factor(0.9995f), 0.5f, 1e-2f);
}

}  // namespace
