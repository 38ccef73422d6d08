// Where a text cue stands in its enter, hold and exit phases.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/text.hpp"

namespace {

using core::text::CueClock;
using core::text::CuePhase;
using core::text::Text;
using core::text::TextCue;

struct ClockRow {
  std::optional<float> release;
  float now;
  std::optional<CueClock> want;
};

// A cue of the default animation (2 bars in, 4 held, 2 out) starting at bar 10.
TextCue cue(std::optional<float> release) { return TextCue{Text::from_word("HI"), release, 10.0f}; }

CueClock at(CuePhase phase, float progress, float age, float held) {
  return CueClock{.progress = progress, .age = age, .held = held, .phase = phase};
}

TEST(TextCueClock, RunsThroughEnterHoldAndExit) {
  const std::vector<ClockRow> rows{
      {std::nullopt, 9.5f, std::nullopt},
      {std::nullopt, 10.0f, at(CuePhase::Enter, 0.0f, 0.0f, 0.0f)},
      {std::nullopt, 11.0f, at(CuePhase::Enter, 0.5f, 1.0f, 0.0f)},
      {std::nullopt, 12.0f, at(CuePhase::Hold, 0.0f, 2.0f, 0.0f)},
      {std::nullopt, 14.0f, at(CuePhase::Hold, 0.5f, 4.0f, 2.0f)},
      {std::nullopt, 16.0f, at(CuePhase::Exit, 0.0f, 6.0f, 4.0f)},
      {std::nullopt, 17.0f, at(CuePhase::Exit, 0.5f, 7.0f, 5.0f)},
      {std::nullopt, 18.0f, std::nullopt},
      // A release during the enter phase cuts it short.
      {11.0f, 11.0f, at(CuePhase::Exit, 0.0f, 1.0f, 0.0f)},
      {11.0f, 12.0f, at(CuePhase::Exit, 0.5f, 2.0f, 0.0f)},
      {11.0f, 13.0f, std::nullopt},
      // A release before the start exits from the start.
      {5.0f, 10.0f, at(CuePhase::Exit, 0.0f, 0.0f, 0.0f)},
      {5.0f, 11.0f, at(CuePhase::Exit, 0.5f, 1.0f, 0.0f)},
      {5.0f, 12.0f, std::nullopt},
      // A late release changes nothing.
      {30.0f, 14.0f, at(CuePhase::Hold, 0.5f, 4.0f, 2.0f)},
      {30.0f, 17.0f, at(CuePhase::Exit, 0.5f, 7.0f, 5.0f)},
      {30.0f, 18.0f, std::nullopt},
      // A NaN release is no release.
      {std::numeric_limits<float>::quiet_NaN(), 14.0f, at(CuePhase::Hold, 0.5f, 4.0f, 2.0f)},
  };
  for (const ClockRow& row : rows)
    EXPECT_EQ(cue(row.release).clock(row.now), row.want)
        << "release " << (row.release ? std::to_string(*row.release) : "none") << " at " << row.now;
}

TEST(TextCueClock, SkipsPhasesOfNoLength) {
  TextCue no_exit = cue(std::nullopt);
  no_exit.text.anim.exit_bars = 0.0f;
  EXPECT_EQ(no_exit.clock(15.9f)->phase, CuePhase::Hold);
  EXPECT_EQ(no_exit.clock(16.0f), std::nullopt);

  TextCue no_enter = cue(std::nullopt);
  no_enter.text.anim.enter_bars = -3.0f;  // counts as 0
  EXPECT_EQ(no_enter.clock(10.0f), at(CuePhase::Hold, 0.0f, 0.0f, 0.0f));

  TextCue no_hold = cue(std::nullopt);
  no_hold.text.anim.hold_bars = std::numeric_limits<float>::quiet_NaN();  // counts as 0
  EXPECT_EQ(no_hold.clock(11.0f), at(CuePhase::Enter, 0.5f, 1.0f, 0.0f));
  EXPECT_EQ(no_hold.clock(12.0f), at(CuePhase::Exit, 0.0f, 2.0f, 0.0f));
  EXPECT_EQ(no_hold.clock(14.0f), std::nullopt);
}

}  // namespace
