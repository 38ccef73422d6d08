#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"
#include "tinynet_weights/placeholder.hpp"

namespace tinynet::nets {
namespace {

std::vector<std::uint8_t> random_rgb(std::size_t pixels, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(gen());
  return rgb;
}

std::vector<kernels::Isa> runnable_isas() {
  if (kernels::Isa::detect() == kernels::Isa::Avx2) return {kernels::Isa::Scalar, kernels::Isa::Avx2};
  return {kernels::Isa::Scalar};
}

TEST(EmbeddedWeights, HaveTheShippedSizes) {
  EXPECT_EQ(tinynet_weights::selfie().size(), 219'200u);
  EXPECT_EQ(tinynet_weights::movenet().size(), 4'648'832u);
}

TEST(EmbeddedWeights, BothNetsBuildAndRunOnEveryPath) {
  for (const kernels::Isa isa : runnable_isas()) {
    auto selfie = selfie::Selfie::create(tinynet_weights::selfie(), isa);
    ASSERT_TRUE(selfie.has_value()) << selfie.error();
    std::vector<float> mask(256 * 144);
    selfie->run_sized(random_rgb(256 * 144, 1), 256, 144, mask);

    auto pose = movenet::Movenet::create(tinynet_weights::movenet(), isa, 1);
    ASSERT_TRUE(pose.has_value()) << pose.error();
    const movenet::Keypoints keypoints = pose->run(random_rgb(192 * 192, 2));

    if (tinynet_weights::kPlaceholder) {
      EXPECT_TRUE(std::ranges::all_of(mask, [](float v) { return v < 0.5f; }));
      EXPECT_TRUE(std::ranges::all_of(keypoints, [](const movenet::Keypoint& k) { return k.score < 0.3f; }));
    }
  }
}

TEST(EmbeddedWeights, TheDefaultBuildEmbedsThePlaceholders) {
#if ZZ_TRAINED_WEIGHTS_NAMED
  GTEST_SKIP() << "this build embeds trained files; tests/trained_test.cmake checks their flag";
#else
  EXPECT_TRUE(tinynet_weights::kPlaceholder);
#endif
}

}  // namespace
}  // namespace tinynet::nets
