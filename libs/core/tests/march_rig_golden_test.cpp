// The march cube's clock twists and the camera rig's poses against the tables
// that tests/data/march_rig_reference.py, a second writing of both, made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/march_motion.hpp"
#include "core/rig.hpp"
#include "golden_tables.hpp"
#include "json/json.hpp"

namespace {

using core_test::case_lines;
using core_test::number;
using core_test::words_of;
using core::scene::Camera;
using core::scene::CameraMode;

constexpr const char* kMarchRigTable = "march_rig_golden.txt";

// Within float rounding of the reference's libm, relative for large values.
void expect_close(float got, float want, const std::string& what) {
  EXPECT_NEAR(got, want, 2e-5f * std::max(1.0f, std::abs(want))) << what;
}

core::features::MusicFrame at_beat(float beat) {
  core::features::MusicFrame music;
  music.tempo_bpm = 120.0f;
  music.beat = beat;
  music.bar = beat / 4.0f;
  music.time_s = beat / 2.0f;
  return music;
}

TEST(MarchRigGolden, ClockTwistsOnAFourCubeAndTheCubeAfterThem) {
  for (const std::uint64_t seed : {1u, 42u}) {
    const auto lines = case_lines(kMarchRigTable, "clock-seed-" + std::to_string(seed));
    ASSERT_EQ(lines.size(), 33u);
    core::march_motion::Motion motion(core::march::MarchWorld{}, seed);
    motion.frame(at_beat(0.0f));
    for (int k = 1; k <= 32; ++k) {
      // One frame a beat: each holds just the twist its beat raised.
      motion.frame(at_beat(static_cast<float>(k)));
      ASSERT_EQ(motion.queue().size(), 1u) << k;
      const auto move = motion.queue()[0].move;
      const auto want = words_of(lines[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(std::to_string(k), want[1]);
      EXPECT_EQ((std::array<int, 3>{move.axis, move.lo, move.turn}),
                (std::array<int, 3>{number<int>(want[2]), number<int>(want[3]), number<int>(want[4])}))
          << "seed " << seed << " twist " << k;
      EXPECT_EQ(move.lo, move.hi);
    }
    motion.frame(at_beat(32.5f));
    ASSERT_TRUE(motion.queue().empty());
    const auto codes = words_of(lines.back());
    ASSERT_EQ(codes.size(), 65u);
    for (std::size_t p = 0; p < 64; ++p)
      EXPECT_EQ(motion.cube().code(p), number<float>(codes[p + 1])) << "seed " << seed << " position " << p;
  }
}

// The reference's camera: one record for every mode, cut on 8 beats or not;
// the cut fly pushes on each beat instead.
Camera reference_camera(const std::string& mode, bool cut) {
  Camera camera;
  camera.mode = *json::read<CameraMode>("\"" + mode + "\"", json::kTextRoad);
  camera.target = {0.5f, 1.0f, -2.0f};
  camera.distance = 8.0f;
  camera.height = 1.5f;
  camera.speed = 0.2f;
  camera.travel = 3.0f;
  camera.pitch = 20.0f;
  camera.move_beats = cut ? 8.0f : 0.0f;
  if (camera.mode == CameraMode::Fly && cut) {
    camera.forward = 0.5f;
    camera.push = 1.0f;
  }
  return camera;
}

TEST(MarchRigGolden, PosesInEveryModeContinuousAndCut) {
  const auto lines = case_lines(kMarchRigTable, "poses");
  ASSERT_EQ(lines.size(), 6u * 2u * 12u);
  for (const std::string& line : lines) {
    const auto w = words_of(line);
    ASSERT_EQ(w.size(), 12u) << line;
    const Camera camera = reference_camera(w[1], w[2] == "1");
    const auto pose = core::rig::pose(camera, number<std::uint64_t>(w[3], 16), number<float>(w[4]),
                                           number<float>(w[5]));
    for (std::size_t i = 0; i < 3; ++i) {
      expect_close(pose.position[i], number<float>(w[6 + i]), line);
      expect_close(pose.target[i], number<float>(w[9 + i]), line);
    }
  }
}

// The noise reaches the pose unscaled through the fly's look-at point (x) and
// the handheld's look-at point (y and z) for a camera aimed at the origin.
TEST(MarchRigGolden, RigNoise) {
  for (const std::string& line : case_lines(kMarchRigTable, "noise")) {
    const auto w = words_of(line);
    ASSERT_EQ(w.size(), 6u) << line;
    const std::uint64_t seed = number<std::uint64_t>(w[1], 16);
    const float time = number<float>(w[2]);
    Camera camera;
    camera.target = {0.0f, 0.0f, 0.0f};
    camera.height = 0.0f;
    camera.mode = CameraMode::Fly;
    camera.speed = 0.25f;  // the fly's noise runs at time x speed x 4
    const float nx = core::rig::pose(camera, seed, time, 0.0f).target[0] / 1.2f;
    camera.mode = CameraMode::Handheld;
    const float reach = 0.4f * 0.03f * camera.distance;
    const auto held = core::rig::pose(camera, seed, time, 0.0f).target;
    expect_close(nx, number<float>(w[3]), line);
    expect_close(held[0] / reach, number<float>(w[4]), line);
    expect_close(held[1] / reach, number<float>(w[5]), line);
  }
}

}  // namespace
