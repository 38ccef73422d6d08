// The orders of the eyes channel's runs and of a frame's motion events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/eyes_run.hpp"
#include "core/motion_event.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core::fx_channels::EyesRun;
using core::march_motion::kCycleSource;
using core::march_motion::MotionEvent;

using test_support::kInf;
using test_support::kNaN;

// Scrambled runs and motion events go into in-place ordering functions, and the results are
// compared with hand-written sequences. Where keys are NaN or tie, each element carries a distinct
// tag, a run's end or an event's occurrence, so the result shows where every input landed.
EyesRun eyes(float start, float end, bool cued) {
  EyesRun run;
  run.start = start;
  run.end = end;
  run.cued = cued;
  return run;
}

// At start 8 the run that is not cued goes first although it ends later, 12 against 9, so the cued
// flag decides and the end does not.
TEST(EyeRunOrder, PlannedRunsComeBeforeAddedOnesAtTheSameStart) {
  std::vector<EyesRun> runs{eyes(8, 9, true), eyes(8, 12, false), eyes(2, 3, true)};
  core::fx_channels::order_eye_runs(runs);
  EXPECT_EQ(runs, (std::vector<EyesRun>{eyes(2, 3, true), eyes(8, 12, false), eyes(8, 9, true)}));
}

// The total order puts negative NaN below negative infinity, -0.0 before 0.0 and positive NaN
// last. A plain less-than could neither place the NaNs nor split the two zeros.
TEST(EyeRunOrder, StartsFollowTheTotalOrderOfFloats) {
  std::vector<EyesRun> runs{eyes(kNaN, 1, false),  eyes(0.0f, 2, false),  eyes(-0.0f, 3, false), eyes(-kNaN, 4, false),
                            eyes(kInf, 5, false),  eyes(-kInf, 6, false), eyes(-1, 7, false)};
  core::fx_channels::order_eye_runs(runs);
  // Only the ends are compared, because a NaN start never equals itself.
  std::vector<float> ends;
  for (const EyesRun &run : runs) ends.push_back(run.end);
  EXPECT_EQ(ends, (std::vector<float>{4, 6, 7, 3, 2, 5, 1}));
}

// The three cued runs at start 1 keep their input ends 5, 3, 2; sorting by end as well would turn
// them round.
TEST(EyeRunOrder, EqualRunsKeepTheirOrder) {
  std::vector<EyesRun> runs{eyes(1, 5, true), eyes(0, 1, false), eyes(1, 3, true), eyes(1, 4, false),
                            eyes(1, 2, true)};
  core::fx_channels::order_eye_runs(runs);
  EXPECT_EQ(runs, (std::vector<EyesRun>{eyes(0, 1, false), eyes(1, 4, false), eyes(1, 5, true), eyes(1, 3, true),
                                        eyes(1, 2, true)}));
}

TEST(MotionEventOrder, TracksBeforeTheRegularCycleAtTheSameTime) {
  std::vector<MotionEvent> events{{4, 2, 0}, {4, kCycleSource, 1}, {4, 0, 2}, {1, kCycleSource, 3}};
  core::march_motion::order_motion_events(events);
  EXPECT_EQ(events, (std::vector<MotionEvent>{{1, kCycleSource, 3}, {4, 0, 2}, {4, 2, 0}, {4, kCycleSource, 1}}));
}

// The events at time 3 from source 7 stay in input order 9, 4, 6, so an occurrence must not become
// a tie-breaker.
TEST(MotionEventOrder, TimesFollowTheTotalOrderAndOccurrencesTakeNoPart) {
  std::vector<MotionEvent> events{{0.0f, 1, 0}, {-0.0f, 1, 1}, {kNaN, 0, 2}, {-kNaN, 0, 3},
                                  {3, 7, 9},    {3, 7, 4},     {3, 7, 6}};
  core::march_motion::order_motion_events(events);
  std::vector<std::uint32_t> occurrences;
  for (const MotionEvent &event : events) occurrences.push_back(event.occurrence);
  EXPECT_EQ(occurrences, (std::vector<std::uint32_t>{3, 1, 0, 9, 4, 6, 2}));
}

}  // namespace
