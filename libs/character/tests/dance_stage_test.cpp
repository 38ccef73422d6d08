// The dance as the stage meets it: a pack of several takes of thousands of
// frames and a cast of three 64-bone characters, written as files and read
// back, danced for three minutes of music at 30 frames a second with two
// tempo changes, all four music classes and a jump back in the music. Two
// runs give the same bone matrices, and dancing allocates nothing once the dancers exist (this
// binary counts allocations through its own operator new).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "character/dance/play.hpp"
#include "stage_cast.hpp"
#include "test_support/largest_allocation.hpp"

namespace {

using namespace character_test;
namespace play = character::dance::play;
namespace plan = character::dance::plan;

// Music whose tempo changes every 12 bars, with energy moving every bar and
// the class every 8, so that three minutes meet every tempo and class.
plan::BarIn music(std::uint32_t bar) {
  const std::uint32_t beat_ms = bar < 12 ? 500 : bar < 24 ? 400 : 560;
  return beat_ms | (bar * 29 % 256) << 16 | (bar / 8 % 4) << 24;
}

constexpr int kFrames = 3 * 60 * 30;

struct Performance {
  std::vector<std::uint64_t> hashes;  // one per dancer over the whole dance
  bool finite = true;
  std::size_t largest_allocation = 0;
};

Performance dance_three_minutes(const dance::Library& library, const std::vector<play::Body>& cast) {
  Performance run;
  run.hashes.assign(cast.size(), 14695981039346656037u);
  std::vector<play::Dancer> dancers;
  for (std::size_t i = 0; i < cast.size(); ++i)
    dancers.emplace_back(library, cast[i], static_cast<std::uint32_t>(1000 + i));
  std::vector<Mat4> out(stage_bones);

  test_support::reset_largest_allocation();
  double beats = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Halfway, at bar 44, the streamer jumps back fifteen bars: still in the last tempo.
    if (frame == kFrames / 2) beats -= 60;
    const auto bar = static_cast<std::uint32_t>(beats / 4);
    const float spb = static_cast<float>(music(bar) & 0xFFFF) / 1000;
    for (std::size_t i = 0; i < dancers.size(); ++i) {
      dancers[i].eval(library, cast[i], &music, out, beats, spb);
      for (const Mat4& m : out)
        for (const float v : m.m) {
          run.finite = run.finite && std::isfinite(v);
          run.hashes[i] = (run.hashes[i] ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211u;
        }
    }
    beats += 1.0 / 30 / spb;
  }
  run.largest_allocation = test_support::largest_allocation();
  return run;
}

TEST(StageDance, ThreeMinutesDanceTheSameTwiceWithoutAllocating) {
  const dance::Library library = stage_pack();
  std::vector<play::Body> cast;
  for (const auto& [height, lean] : {std::pair{1.0f, 0.0f}, std::pair{1.15f, 0.2f}, std::pair{0.85f, -0.1f}})
    cast.push_back(stage_body(library, height, lean));

  const Performance first = dance_three_minutes(library, cast);
  const Performance second = dance_three_minutes(library, cast);
  EXPECT_TRUE(first.finite);
  EXPECT_EQ(first.largest_allocation, 0u);
  EXPECT_EQ(first.hashes, second.hashes);
  EXPECT_NE(first.hashes[0], first.hashes[1]) << "each dancer dances its own dance";
}

}  // namespace
