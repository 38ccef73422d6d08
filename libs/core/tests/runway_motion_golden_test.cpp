// The runway's motion against the tables that
// tests/data/runway_motion_reference.py wrote from a second writing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/runway_motion.hpp"
#include "golden_tables.hpp"

namespace {

namespace runway = core::runway;
using core_test::case_lines;

constexpr char kRunwayMotionTable[] = "runway_motion_golden.txt";

// Reads numbers up to the end of the line or the first word that is not a number. Callers index
// the result by column without checking its size, so each table line must hold all the columns
// they use.
std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> words;
  for (double w; in >> w;) words.push_back(w);
  return words;
}

// sin, cos and exp may differ from the table in their last place.
void expect_close(float got, double want, const std::string& where) {
  // Relative above 1 and absolute below it: a value of 100 may be off by 2e-3, one of 0.01 by
  // 2e-5. Without the floor of 1, values near 0 would demand an almost exact match.
  EXPECT_NEAR(got, want, 2e-5 * std::max(1.0, std::fabs(want))) << where;
}

TEST(RunwayMotionGolden, TransformerWeightOverAThousandBeats) {
  struct Case {
    const char* name;
    runway::Transformer transformer;
    std::uint64_t key;
  };
  // `bars` and `cooldown` are given with the larger value first, and `first` is not a whole
  // number, so the table covers such settings besides the defaults.
  const runway::Transformer changed{.phrase = 4.0f, .first = 3.5f, .bars = {7.5f, 4.5f}, .cooldown = {2.0f, 0.0f},
                                    .ease_beats = 1.5f, .seed = 0xC0FFEE};
  for (const Case& c : {Case{"weight_default_0", {}, 0}, Case{"weight_default_7", {}, 7},
                        Case{"weight_changed_1", changed, 1},
                        Case{"weight_changed_18446744073709551615", changed, ~0ull}}) {
    const auto lines = case_lines(kRunwayMotionTable, c.name);
    // Four samples a beat over 1024 beats, plus the closing one: 4 * 1024 + 1. Quarter beats are
    // exact in a float, so both sides see the same beat and the weights can be compared for
    // equality.
    ASSERT_EQ(lines.size(), 4097u) << c.name;
    for (std::size_t q = 0; q < lines.size(); ++q) {
      const float beat = static_cast<float>(q) / 4.0f;
      EXPECT_EQ(c.transformer.weight(c.key, beat), static_cast<float>(numbers_of(lines[q])[0]))
          << c.name << " beat " << beat;
    }
  }
}

TEST(RunwayMotionGolden, CableLinksOfFourRowsAtTwoBeats) {
  const runway::Cable changed{
      .links = 47, .spacing = 0.5f, .area = {3.0f, 1.0f, 9.5f}, .speed = 0.3f, .amplitude = 2.25f, .seed = 42};
  for (const auto& [name, cable] : {std::pair{"link_default", runway::Cable{}}, std::pair{"link_changed", changed}}) {
    const auto lines = case_lines(kRunwayMotionTable, name);
    // Two beats, four rows and 48 links, for both cables, even though the changed one has 47
    // links: the link numbers come from the table line, not from the cable.
    ASSERT_EQ(lines.size(), 2u * 4u * 48u) << name;
    for (const std::string& line : lines) {
      const auto w = numbers_of(line);
      // Columns are beat, row and link, then three of position and three of direction. The beat
      // comes first in the table but last in the call.
      const auto got = cable.link(static_cast<std::uint32_t>(w[1]), static_cast<std::uint32_t>(w[2]),
                                  static_cast<float>(w[0]));
      for (std::size_t k = 0; k < 3; ++k) {
        expect_close(got.position[k], w[3 + k], std::string(name) + " " + line);
        expect_close(got.direction[k], w[6 + k], std::string(name) + " " + line);
      }
    }
  }
}

TEST(RunwayMotionGolden, SnapPosesOverThirtyTwoBeats) {
  struct Case {
    const char* name;
    runway::Snap snap;
    std::uint64_t stream, item;
  };
  // The second case takes the largest stream and item numbers, which wrap to 0 where one is added
  // to them.
  for (const Case& c :
       {Case{"snap_default", {}, 3, 5},
        Case{"snap_changed", {.slide = 0.5f, .rotate = 30.0f, .lift = 2.0f, .beats = 0.75f, .overshoot = -1.0f},
             ~0ull, ~0ull}}) {
    const auto lines = case_lines(kRunwayMotionTable, c.name);
    ASSERT_EQ(lines.size(), 256u) << c.name;
    for (const std::string& line : lines) {
      const auto w = numbers_of(line);
      const auto pose = runway::snap_pose(c.snap, c.stream, c.item, static_cast<float>(w[0]), 0.75f);
      // The table's numbers are narrowed to float before the comparison, which is then exact,
      // unlike that of the cables and the drives.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(pose[k], static_cast<float>(w[1 + k])) << c.name << " " << line;
    }
  }
}

TEST(RunwayMotionGolden, DrivesOfAFewMusicFrames) {
  const auto lines = case_lines(kRunwayMotionTable, "drive");
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : lines) {
    const auto w = numbers_of(line);
    // The first eight columns are inputs in this order, and the drives follow from column 8 on in
    // the order `drive` returns them. Moving a column means changing the table's writer too.
    core::features::MusicFrame music;
    music.beat = static_cast<float>(w[0]);
    music.bass = static_cast<float>(w[1]);
    music.mid = static_cast<float>(w[2]);
    music.high = static_cast<float>(w[3]);
    music.onset = static_cast<float>(w[4]);
    music.kick = static_cast<float>(w[5]);
    music.sub = static_cast<float>(w[6]);
    music.air = static_cast<float>(w[7]);
    const auto drive = runway::React{}.drive(music);
    for (std::size_t k = 0; k < drive.size(); ++k) expect_close(drive[k], w[8 + k], line);
  }
}

}  // namespace
