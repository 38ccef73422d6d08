#include "vision/face/detector.hpp"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "eventually.hpp"
#include "vision/follow/follower.hpp"

namespace {

using vision::face::Face;
using vision::face::Gray;
namespace os = vision::face::os;

// Building the detector's model takes a second under the sanitizers: the
// tests that call the detector directly share one.
os::Detector& detector() {
  static os::Detector shared;
  return shared;
}

// Half the follower's 480 x 270, still scanned at several scales (the
// follower's own test below runs the detector at the full size).
TEST(FaceDetector, ABlankPictureHasNoFace) {
  for (const std::uint8_t shade : {0, 128, 255})
    EXPECT_TRUE(detector().faces(Gray{std::vector<std::uint8_t>(240 * 135, shade), 240, 135}).empty());
}

TEST(FaceDetector, AMalformedPictureHasNoFace) {
  EXPECT_TRUE(detector().faces(Gray{std::vector<std::uint8_t>(10, 0), 480, 270}).empty());
  EXPECT_TRUE(detector().faces(Gray{}).empty());
}

TEST(FaceDetector, InclusiveRectanglesBecomeCentredFractions) {
  // On a 400 x 200 picture: edges 100..299 and 50..99 cover 200 x 50 pixels.
  const std::vector<os::Detection> raw{{100, 50, 299, 99, 1.0}, {0, 0, 399, 199, 0.0}};
  const std::vector<Face> faces = os::faces_from(raw, 400, 200);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0], (Face{0.5f, 0.375f, 0.5f, 0.25f, 0.5f}));
  EXPECT_EQ(faces[1], (Face{0.5f, 0.5f, 1.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(os::faces_from(raw, 0, 200).empty());
}

TEST(FaceDetector, ConfidenceGrowsWithTheScoreInsideZeroToOne) {
  EXPECT_EQ(os::confidence(-3), 0.0f);
  EXPECT_EQ(os::confidence(0), 0.0f);
  EXPECT_FLOAT_EQ(os::confidence(1), 0.5f);
  float last = 0;
  for (const double score : {0.1, 0.5, 2.0, 10.0, 1e6}) {
    const float c = os::confidence(score);
    EXPECT_GT(c, last);
    EXPECT_LE(c, 1.0f);
    last = c;
  }
}

// The names of this process's threads.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return names;
  while (const dirent* task = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    if (std::string name; std::getline(comm, name)) names.push_back(name);
  }
  closedir(tasks);
  return names;
}

TEST(FaceDetector, TheFollowerRunsItOnTheFollowFaceThread) {
  vision::follow::Follower follower;  // the platform detector
  vcam_core::DecodedFrame blank;
  blank.width = 640;
  blank.height = 360;
  blank.data.assign(std::size_t{640} * 360 * 4, 200);
  std::optional<std::vector<Face>> faces;
  ASSERT_TRUE(vision::testing::eventually([&] {
    faces = follower.detect(blank, player::look::Look{}, vision::follow::Instant{});
    return faces.has_value();
  }));
  EXPECT_TRUE(faces->empty());
  EXPECT_TRUE(std::ranges::count(thread_names(), "follow-face") == 1);
}

}  // namespace
