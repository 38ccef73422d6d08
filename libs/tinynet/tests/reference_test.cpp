// Each net against its plain double-precision reference on small random
// weights, on every path the processor can run.
#include <gtest/gtest.h>

#include "kernel_test_support.hpp"
#include "net_test_support.hpp"
#include "reference_nets.hpp"
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"

namespace tinynet::nets {
namespace {

using kernels::Isa;
using kernels::testing_support::runnable_isas;
using testing_support::random_rgb;
using testing_support::random_weights;

// An absolute bound on the gap between the float nets and the double reference, used for mask
// values, coordinates and scores alike.
constexpr double kTolerance = 2e-4;

// At 16 x 16 the deepest layers are a single cell, so upsampling meets both edges at once. The
// second size, 32 wide and 48 high, is not square, so swapped height and width would show.
TEST(SelfieReference, MatchesThePlainNetAtTwoSizes) {
  const std::vector<std::byte> file = random_weights(selfie::tensor_table(), 31, 1.5f);
  const auto weights = format::Weights::parse(file);
  ASSERT_TRUE(weights.has_value());
  for (const auto& [w, h] : {std::pair<std::size_t, std::size_t>{16, 16}, {32, 48}}) {
    const auto rgb = random_rgb(w * h, static_cast<std::uint32_t>(w + h));
    // The reference takes height before width, while run_sized takes width first.
    const std::vector<double> want = reference::selfie(*weights, rgb, h, w);
    double spread = 0;
    for (const double v : want) spread = std::max(spread, std::abs(v - want[0]));
    // Guards the comparison below: with a nearly constant mask, wrongly wired layers could still
    // agree within the tolerance.
    EXPECT_GT(spread, 0.01) << "the weights give a mask that varies, so wiring shows";
    for (const Isa isa : runnable_isas()) {
      auto net = selfie::Selfie::create(file, isa);
      ASSERT_TRUE(net.has_value());
      std::vector<float> mask(w * h);
      net->run_sized(rgb, w, h, mask);
      for (std::size_t i = 0; i < mask.size(); ++i)
        ASSERT_NEAR(mask[i], want[i], kTolerance) << w << "x" << h << " isa " << int{isa} << " pixel " << i;
    }
  }
}

// Runs the reference heads through movenet::decode for the expected keypoints, then compares them
// with what the net gives on each instruction set. The reference stands in for the layers only;
// the decoding of the expected side is the library's own.
TEST(MovenetReference, MatchesThePlainNetAndItsDecoding) {
  const std::vector<std::byte> file = random_weights(movenet::tensor_table(), 41, 1.5f);
  const auto weights = format::Weights::parse(file);
  ASSERT_TRUE(weights.has_value());
  const auto rgb = random_rgb(192 * 192, 42);
  std::vector<std::vector<float>> heads;
  // Narrowed to float for decode, after all layers were computed in double.
  for (const reference::T& head : reference::movenet_heads(*weights, rgb)) heads.emplace_back(head.v.begin(), head.v.end());
  // One weight per cell of the 48 x 48 grid on which the heads lie, a quarter of the 192-pixel
  // input side.
  const std::vector<float> center_w = *weights->get("center.w", format::Shape{48, 48});
  std::vector<float> heat(movenet::kCells * movenet::kKeypoints);
  const movenet::Keypoints want = movenet::decode(heads[0], heads[1], heads[2], heads[3], center_w, heat);
  // The expected keypoints are computed once, outside the loop, so each instruction set is held to
  // the same values.
  for (const Isa isa : runnable_isas()) {
    auto net = movenet::Movenet::create(file, isa, 1);
    ASSERT_TRUE(net.has_value());
    const movenet::Keypoints got = net->run(rgb);
    for (std::size_t k = 0; k < movenet::kKeypoints; ++k) {
      EXPECT_NEAR(got[k].y, want[k].y, kTolerance) << "keypoint " << k << " isa " << int{isa};
      EXPECT_NEAR(got[k].x, want[k].x, kTolerance) << "keypoint " << k << " isa " << int{isa};
      EXPECT_NEAR(got[k].score, want[k].score, kTolerance) << "keypoint " << k << " isa " << int{isa};
    }
  }
}

}  // namespace
}  // namespace tinynet::nets
