/*
 * Pins the byte length of both embedded weights files, then builds each net from them, which fails
 * on a missing or misshapen tensor.
 */
#include <gtest/gtest.h>

#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"

namespace tinynet::nets {
namespace {

TEST(EmbeddedWeights, HaveTheShippedSizes) {
  EXPECT_EQ(tinynet_weights::selfie().size(), 219'200u);
  EXPECT_EQ(tinynet_weights::movenet().size(), 4'648'832u);
}

TEST(EmbeddedWeights, HoldEveryTensorTheNetsAskFor) {
  const auto selfie = selfie::Selfie::create(tinynet_weights::selfie(), kernels::Isa::Scalar);
  // The streamed error() is evaluated only when the check fails, so never on a net that loaded.
  EXPECT_TRUE(selfie.has_value()) << selfie.error();
  const auto pose = movenet::Movenet::create(tinynet_weights::movenet(), kernels::Isa::Scalar, 1);
  EXPECT_TRUE(pose.has_value()) << pose.error();
}

}  // namespace
}  // namespace tinynet::nets
