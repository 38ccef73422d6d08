// The embedded trained nets on photographs (tests/data/README.md): the mask
// covers the person and leaves the background, the keypoints land on the
// face and shoulders, a picture with nobody gives neither, and the portable
// and AVX2 paths agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_support/test_data.hpp"
#include "tinynet_weights/testing/photo.hpp"
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"

namespace tinynet::nets {
namespace {

// The pose tracker keeps a keypoint from this score on.
constexpr float kSeen = 0.3f;

// Keypoints of the pose net's 17.
constexpr std::size_t kNose = 0, kLeftEye = 1, kRightEye = 2, kLeftShoulder = 5, kRightShoulder = 6;

// Pixels x0 <= x < x1, y0 <= y < y1 of a fixture, marked by hand.
struct Box {
  std::size_t x0, y0, x1, y1;
  bool holds(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

using Picture = tinynet_weights::testing::Photo;

Picture photo(const std::string& name) {
  return tinynet_weights::testing::photo(test_support::test_data() / name);
}

std::vector<kernels::Isa> runnable_isas() {
  if (kernels::Isa::detect() == kernels::Isa::Avx2) return {kernels::Isa::Scalar, kernels::Isa::Avx2};
  return {kernels::Isa::Scalar};
}

std::vector<float> mask_of(const Picture& picture, kernels::Isa isa) {
  auto net = selfie::Selfie::create(tinynet_weights::selfie(), isa);
  EXPECT_TRUE(net.has_value());
  std::vector<float> mask(picture.width * picture.height);
  if (net) net->run_sized(picture.rgb, picture.width, picture.height, mask);
  return mask;
}

// The keypoints of photo `name` on one kernel path, found once per test
// program: several tests check the same runs, and a portable one takes
// seconds under the sanitizers.
const movenet::Keypoints& keypoints_of(const std::string& name, kernels::Isa isa) {
  static std::map<std::pair<std::string, kernels::Isa::Value>, movenet::Keypoints> found;
  const auto [at, first] = found.try_emplace({name, isa});
  if (first) {
    auto net = movenet::Movenet::create(tinynet_weights::movenet(), isa, 1);
    EXPECT_TRUE(net.has_value());
    if (net) at->second = net->run(photo(name).rgb);
  }
  return at->second;
}

float mean_in(const std::vector<float>& mask, std::size_t width, const Box& box) {
  double sum = 0;
  for (std::size_t y = box.y0; y < box.y1; ++y)
    for (std::size_t x = box.x0; x < box.x1; ++x) sum += mask[y * width + x];
  return static_cast<float>(sum / static_cast<double>((box.x1 - box.x0) * (box.y1 - box.y0)));
}

TEST(TrainedSegmentation, TheMaskCoversThePersonAndLeavesTheBackground) {
  struct Case {
    const char* photo;
    Box person, background;
  };
  const Case cases[] = {
      // Letterboxed as the cut-out does: face, neck ring and chest; the wall
      // between the head and the model shuttle.
      {"astronaut-256x144.png", {98, 16, 138, 128}, {142, 4, 162, 34}},
      // The coat's back and sleeve; the sky over the buildings.
      {"cameraman-256x144.png", {15, 75, 95, 140}, {165, 4, 250, 40}},
  };
  for (const Case& c : cases) {
    const Picture picture = photo(c.photo);
    for (const kernels::Isa isa : runnable_isas()) {
      SCOPED_TRACE(testing::Message() << c.photo << (isa == kernels::Isa::Avx2 ? " on AVX2" : " portable"));
      const std::vector<float> mask = mask_of(picture, isa);
      EXPECT_GE(mean_in(mask, picture.width, c.person), 0.8f);
      EXPECT_LE(mean_in(mask, picture.width, c.background), 0.2f);
    }
  }
}

TEST(TrainedPose, TheFaceAndShouldersLandInTheirBoxes) {
  struct Point {
    std::size_t keypoint;
    Box box;
  };
  struct Case {
    const char* photo;
    std::vector<Point> points;
  };
  const Case cases[] = {
      {"astronaut-192x192.png",
       {{kNose, {75, 38, 92, 56}},
        {kLeftEye, {85, 29, 100, 44}},
        {kRightEye, {69, 29, 84, 44}},
        {kLeftShoulder, {105, 88, 135, 115}},
        {kRightShoulder, {25, 85, 55, 112}}}},
      // In profile, facing right: both eyes lie in one box; the far shoulder
      // is hidden behind the arms and not marked.
      {"cameraman-192x192.png",
       {{kNose, {85, 52, 103, 70}},
        {kLeftEye, {76, 45, 102, 63}},
        {kRightEye, {76, 45, 102, 63}},
        {kRightShoulder, {20, 52, 50, 80}}}},
  };
  for (const Case& c : cases) {
    for (const kernels::Isa isa : runnable_isas()) {
      const movenet::Keypoints& keypoints = keypoints_of(c.photo, isa);
      for (const Point& p : c.points) {
        const movenet::Keypoint& k = keypoints[p.keypoint];
        SCOPED_TRACE(testing::Message() << c.photo << (isa == kernels::Isa::Avx2 ? " on AVX2" : " portable")
                                        << ", keypoint " << p.keypoint << " at (" << k.x * 192 << ", " << k.y * 192
                                        << ")");
        EXPECT_TRUE(p.box.holds(k.x * 192, k.y * 192));
        EXPECT_GT(k.score, kSeen);
      }
    }
  }
}

TEST(TrainedNets, APictureWithNobodyGivesNoMaskAndNoKeypoint) {
  const Picture wide = photo("launch-pad-256x144.png");
  for (const kernels::Isa isa : runnable_isas()) {
    const std::vector<float> mask = mask_of(wide, isa);
    const auto person = std::ranges::count_if(mask, [](float v) { return v >= 0.5f; });
    EXPECT_LT(person, static_cast<std::ptrdiff_t>(mask.size() / 100)) << "pixels counted as a person";
    for (const movenet::Keypoint& k : keypoints_of("launch-pad-192x192.png", isa)) EXPECT_LT(k.score, kSeen);
  }
}

TEST(TrainedPose, ThePortableAndAvx2PathsGiveTheSameKeypoints) {
  if (kernels::Isa::detect() != kernels::Isa::Avx2) GTEST_SKIP() << "this processor lacks AVX2 with FMA";
  for (const char* name : {"astronaut-192x192.png", "cameraman-192x192.png", "launch-pad-192x192.png"}) {
    const movenet::Keypoints& portable = keypoints_of(name, kernels::Isa::Scalar);
    const movenet::Keypoints& avx2 = keypoints_of(name, kernels::Isa::Avx2);
    // Fused multiply-adds round differently in the last bits, never enough to move a keypoint.
    for (std::size_t k = 0; k < movenet::kKeypoints; ++k) {
      SCOPED_TRACE(testing::Message() << name << ", keypoint " << k);
      EXPECT_NEAR(avx2[k].x, portable[k].x, 1e-4f);
      EXPECT_NEAR(avx2[k].y, portable[k].y, 1e-4f);
      EXPECT_NEAR(avx2[k].score, portable[k].score, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace tinynet::nets
