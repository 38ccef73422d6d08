// The person cut-out end to end on the real segmentation net.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eventually.hpp"
#include "frames.hpp"
#include "net_files.hpp"
#include "start_values.hpp"
#include "vision/person/cutter.hpp"
#include "tinynet/nets/selfie.hpp"

namespace {

using namespace std::chrono_literals;
using vision::person::Cutter;
using vision::person::Instant;
using vision::testing::eventually;
using vision::testing::stderr_of;

using vision::testing::t0;
constexpr float kMaskBias = 2.0f;

// Steps every 40 ms with the frame for two seconds of the held clock, and
// tells whether any step gave a mask.
bool any_mask(Cutter& cutter, const vcam_core::DecodedFrame& frame) {
  bool given = false;
  for (Instant now = t0; now < t0 + 2s; now += 40ms) given |= cutter.step(&frame, {}, now).has_value();
  return given;
}

TEST(PersonNet, AConstantMaskComesBackAsTheAlphaItsArithmeticGives) {
  // Zero weights: every net output is the sigmoid of the mask bias.
  Cutter cutter(vision::person::net_set_up(
      vision::testing::analytic_weights(tinynet::nets::selfie::tensor_table(), {{"conv2d_transpose.b", {kMaskBias}}})));
  cutter.set_on(true);
  vcam_core::DecodedFrame frame = vision::testing::bgra_camera(1280, 720, {40, 90, 200, 255});
  ASSERT_FALSE(cutter.step(&frame, {}, t0));
  std::optional<vision::person::Mask> mask;
  ASSERT_TRUE(eventually([&] { return (mask = cutter.step(nullptr, {}, t0 + 10ms)).has_value(); }));

  const float probability = 1 / (std::exp(-kMaskBias) + 1);  // 0.881, a person everywhere
  const auto alpha = static_cast<std::uint8_t>(std::round(probability * 255));
  EXPECT_EQ(alpha, 225);
  EXPECT_EQ(mask->size, (vcam_core::FrameSize{256, 144}));
  EXPECT_EQ(mask->strength, 1.0f);
  ASSERT_EQ(mask->alpha.size(), 256u * 144);
  for (std::size_t i = 0; i < mask->alpha.size(); ++i) ASSERT_EQ(mask->alpha[i], alpha) << "at " << i;
}

TEST(PersonNet, ABrokenWeightsFileWritesOneLineAndNeverAnswers) {
  const std::vector<std::byte> broken(64, std::byte{0x5a});
  const auto threads = std::make_shared<base::ThreadKeeper>();
  Cutter cutter(vision::person::net_set_up(broken), threads);
  cutter.set_on(true);
  const vcam_core::DecodedFrame frame = vision::testing::black_camera(1280, 720);
  bool given = true;
  const std::string written = stderr_of(*threads, [&] { given = any_mask(cutter, frame); });
  EXPECT_EQ(written, "room effects: the person net did not load: BadMagic\n");
  EXPECT_FALSE(given);
  EXPECT_FALSE(cutter.step(&frame, {}, t0 + 3s));
  EXPECT_TRUE(cutter.has_worker()) << "the owner is not told";
}

}  // namespace
