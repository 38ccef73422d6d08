/*
 * Checks the element-wise kernels against small results worked out by hand on each runnable
 * instruction set, then the AVX2 path against the scalar one on random data, and the panic texts
 * for wrong lengths. Results are compared bit for bit, so the order of the float operations counts
 * too. Several output buffers start with a filler value, which makes entries that a kernel skips
 * visible.
 */
#include "tinynet/kernels/ew.hpp"

#include <gtest/gtest.h>

#include "kernel_test_support.hpp"

namespace tinynet::kernels::ew {
namespace {

using testing_support::panic_text;
using testing_support::random_floats;
using testing_support::same_bits;

// Each output weighs the nearer input 3/4 and the farther 1/4 along an axis, and the edges repeat.
// For {0, 4} the second value is 0 * 3/4 + 4 * 1/4 = 1; in the two-by-two case the second row
// starts with 0 * 3/4 + 8 * 1/4 = 2.
TEST(Resize2, Examples) {
  struct Case {
    const char* name;
    std::size_t h, w;
    std::vector<float> x, want;
  };
  const Case cases[] = {
      {"one row of two", 1, 2, {0, 4}, {0, 1, 3, 4, 0, 1, 3, 4}},
      {"one pixel", 1, 1, {4}, {4, 4, 4, 4}},
      {"two by two", 2, 2, {0, 4, 8, 12}, {0, 1, 3, 4, 2, 3, 5, 6, 6, 7, 9, 10, 8, 9, 11, 12}},
      {"empty", 0, 3, {}, {}},
  };
  for (Isa isa : testing_support::runnable_isas())
    for (const auto& c : cases) {
      std::vector<float> y(c.want.size(), -1.0f);
      resize2(isa, c.x, c.h, c.w, 1, y);
      EXPECT_TRUE(same_bits(y, c.want)) << c.name << " on isa " << int(isa);
    }
}

TEST(Mean, SumsInPixelOrderThenDivides) {
  const std::vector<float> x{1, 2, 4};
  for (Isa isa : testing_support::runnable_isas()) {
    std::vector<float> y(1);
    mean(isa, x, y);
    // The length of y sets the channel count. The sum is nested in the order it must run, as float
    // addition in another order may round differently.
    EXPECT_TRUE(same_bits(y, {(((0.0f + 1.0f) + 2.0f) + 4.0f) / 3.0f}));
    std::vector<float> two(2);
    mean(isa, x, two);  // one whole pixel of two channels; the 4 is ignored
    EXPECT_TRUE(same_bits(two, {1.0f, 2.0f}));
  }
}

TEST(MulCh, LeavesValuesAfterTheLastWholePixel) {
  const std::vector<float> x{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, s{2, 3, 4, 5};
  for (Isa isa : testing_support::runnable_isas()) {
    std::vector<float> y(10, -1.0f);
    mul_ch(isa, x, s, y);
    // Four channels make two whole pixels out of ten values; the last two keep the -1 of the fill.
    EXPECT_TRUE(same_bits(y, {2, 6, 12, 20, 10, 18, 28, 40, -1, -1}));
  }
}

TEST(ElementWise, WrongLengthsPanicWithTheirTexts) {
  const std::vector<float> four(4, 1.0f), three(3, 1.0f), s(1, 1.0f);
  std::vector<float> y(4);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string text;
  };
  // Each case has exactly one wrong length. A 2 by 2 input with one channel needs 4 values in x
  // and 16 in y.
  const Case cases[] = {
      {"add", [&] { add(Isa::Scalar, three, four, y); }, "assertion failed: a.len() == y.len() && b.len() == y.len()"},
      {"scale_add", [&] { scale_add(Isa::Scalar, four, s, three, y); },
       "assertion failed: skip.len() == y.len() && u.len() == y.len()"},
      {"mul_ch", [&] { mul_ch(Isa::Scalar, three, s, y); }, "assertion `left == right` failed: length of x\n  left: 3\n right: 4"},
      {"resize2 x", [&] { resize2(Isa::Scalar, three, 2, 2, 1, y); },
       "assertion `left == right` failed: length of x\n  left: 3\n right: 4"},
      {"resize2 y", [&] { resize2(Isa::Scalar, four, 2, 2, 1, y); },
       "assertion `left == right` failed: length of y\n  left: 4\n right: 16"},
      {"mean without a whole pixel", [&] { mean(Isa::Scalar, three, y); }, "assertion failed: x.len() >= c"},
  };
  for (const auto& c : cases) EXPECT_EQ(panic_text(c.call), c.text) << c.name;
}

// Both paths give the same bits, for lengths and channel counts that are and
// are not multiples of 8 (the AVX2 path's 8-lane, 4-lane and single tails),
// and for the mean's sums held in registers 32, 16 and 8 channels at a time.
TEST(ElementWise, PortableAndAvx2GiveTheSameBits) {
  SKIP_WITHOUT_AVX2();
  std::uint32_t seed = 500;
  for (std::size_t c : {1u, 3u, 4u, 8u, 13u, 16u, 24u, 37u, 32u, 56u, 75u, 128u})
    for (std::size_t pixels : {1u, 2u, 7u}) {
      SCOPED_TRACE(testing::Message() << pixels << " pixels of " << c << " channels");
      // With one channel an extra value would be a whole pixel. For 2 pixels of 3 channels n is 7.
      const std::size_t n = pixels * c + (c > 1 ? 1 : 0);  // a partial pixel at the end where one can exist
      const auto a = random_floats(n, seed++), b = random_floats(n, seed++), s = random_floats(c, seed++);
      const auto run = [&](Isa isa, auto op, std::size_t len) {
        // Both runs start from the same 9s, so values an op leaves alone, like mul_ch's tail,
        // compare equal.
        std::vector<float> y(len, 9.0f);
        op(isa, y);
        return y;
      };
      const auto both = [&](auto op, std::size_t len) {
        EXPECT_TRUE(same_bits(run(Isa::Avx2, op, len), run(Isa::Scalar, op, len)));
      };
      both([&](Isa isa, std::vector<float>& y) { add(isa, a, b, y); }, n);
      both([&](Isa isa, std::vector<float>& y) { mean(isa, a, y); }, c);
      both([&](Isa isa, std::vector<float>& y) { mul_ch(isa, a, s, y); }, n);
      both([&](Isa isa, std::vector<float>& y) { scale_add(isa, a, s, b, y); }, n);
      // resize2 wants exactly h * w * c values, hence the cut before the partial pixel. A single
      // row, then a single column, tests each axis by itself.
      both([&](Isa isa, std::vector<float>& y) { resize2(isa, std::span(a).first(pixels * c), 1, pixels, c, y); },
           4 * pixels * c);
      both([&](Isa isa, std::vector<float>& y) { resize2(isa, std::span(a).first(pixels * c), pixels, 1, c, y); },
           4 * pixels * c);
    }
}

}  // namespace
}  // namespace tinynet::kernels::ew
