// The layer kernels against references written from their definition: a
// plain loop that multiplies, then adds, in the fixed tap order (the portable
// path must give its bits) and the same loop with std::fma (the AVX2 path must
// give its bits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../src/paths.hpp"
#include "kernel_test_support.hpp"
#include "tinynet/kernels/conv.hpp"
#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/gemm.hpp"
#include "tinynet/kernels/same_pad.hpp"

namespace tinynet::kernels {
namespace {

using testing_support::panic_text;
using testing_support::random_floats;
using testing_support::random_layer;
using testing_support::same_bits;

enum class Rounding { Separate, Fused };

float tap(Rounding rounding, float acc, float a, float b) {
  return rounding == Rounding::Fused ? std::fma(a, b, acc) : acc + a * b;
}

float act_ref(Act act, float v) {
  switch (act) {
    case Act::None: return v;
    case Act::Relu: return std::max(v, 0.0f);
    case Act::Relu6: return std::min(std::max(v, 0.0f), 6.0f);
    case Act::HardSwish: return v * std::min(std::max(v + 3.0f, 0.0f), 6.0f) / 6.0f;
    case Act::Sigmoid: return 1.0f / (std::exp(-v) + 1.0f);
  }
  return v;
}

constexpr Act kActs[] = {Act::None, Act::Relu, Act::Relu6, Act::HardSwish, Act::Sigmoid};

// Output size and leading pad of the SAME rule, in signed arithmetic.
struct Axis {
  long out, lead;
};
Axis axis(long n, long k, long s) {
  const long out = (n + s - 1) / s;
  return {out, std::max(0L, (out - 1) * s + k - n) / 2};
}

// A k x k window sliding over an h x w input with SAME padding: calls
// out(fold) for every output pixel in row-major order, where fold(start, tap)
// folds acc = tap(acc, input pixel, kernel tap) over the pixel's in-range taps,
// kernel row first, then kernel column.
struct Window {
  long h, w, k, stride;

  template <typename Out>
  void each_output(Out out) const {
    const Axis rows = axis(h, k, stride), cols = axis(w, k, stride);
    for (long i = 0; i < rows.out; ++i)
      for (long j = 0; j < cols.out; ++j)
        out([&](float acc, auto tap) {
          for (long kr = 0; kr < k; ++kr)
            for (long kc = 0; kc < k; ++kc) {
              const long r = stride * i + kr - rows.lead, c = stride * j + kc - cols.lead;
              if (r >= 0 && r < h && c >= 0 && c < w) acc = tap(acc, std::size_t(r * w + c), std::size_t(kr * k + kc));
            }
          return acc;
        });
  }
};

struct ConvShape {
  std::size_t h, w, cin, k, stride, cout;
};

std::vector<float> conv_ref(Rounding rounding, const ConvShape& s, const std::vector<float>& x,
                            const std::vector<float>& wts, const std::vector<float>& bias, Act act) {
  std::vector<float> y;
  Window{long(s.h), long(s.w), long(s.k), long(s.stride)}.each_output([&](auto fold) {
    for (std::size_t co = 0; co < s.cout; ++co)
      y.push_back(act_ref(act, fold(bias[co], [&](float acc, std::size_t pixel, std::size_t t) {
        for (std::size_t ci = 0; ci < s.cin; ++ci)
          acc = tap(rounding, acc, x[pixel * s.cin + ci], wts[(t * s.cin + ci) * s.cout + co]);
        return acc;
      })));
  });
  return y;
}

std::vector<float> dw_ref(Rounding rounding, const dw::Geom& g, const std::vector<float>& x,
                          const std::vector<float>& wts, const std::vector<float>& bias, Act act) {
  std::vector<float> y;
  Window{long(g.h), long(g.w), long(g.k), long(g.stride)}.each_output([&](auto fold) {
    for (std::size_t ch = 0; ch < g.c; ++ch)
      y.push_back(act_ref(act, fold(bias[ch], [&](float acc, std::size_t pixel, std::size_t t) {
        return tap(rounding, acc, x[pixel * g.c + ch], wts[t * g.c + ch]);
      })));
  });
  return y;
}

std::vector<float> pointwise_ref(Rounding rounding, std::size_t cin, std::size_t cout, const std::vector<float>& x,
                                 const std::vector<float>& wts, const std::vector<float>& bias, Act act) {
  std::vector<float> y;
  for (std::size_t p = 0; p < x.size() / cin; ++p)
    for (std::size_t co = 0; co < cout; ++co) {
      float acc = bias[co];
      for (std::size_t ci = 0; ci < cin; ++ci) acc = tap(rounding, acc, x[p * cin + ci], wts[ci * cout + co]);
      y.push_back(act_ref(act, acc));
    }
  return y;
}

// The rounding the AVX2 path must match: fused where the path exists for
// this output width, else the portable path it falls back to.
Rounding avx2_rounding(std::size_t vector_width) {
  return vector_width % 8 == 0 ? Rounding::Fused : Rounding::Separate;
}

TEST(SamePad, Table) {
  struct Case {
    std::size_t n, k, stride;
    SamePad want;
  };
  const Case cases[] = {
      {5, 3, 2, {3, 1, 1}}, {4, 3, 2, {2, 0, 1}}, {6, 5, 1, {6, 2, 2}},
      {7, 1, 1, {7, 0, 0}}, {1, 3, 1, {1, 1, 1}}, {2, 3, 2, {1, 0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(same_pad(c.n, c.k, c.stride), c.want) << c.n << "/k" << c.k << "/s" << c.stride;
}

TEST(Isa, FromFeatures) {
  using base::CpuFeatures;
  EXPECT_EQ(Isa::from_features({.avx2 = true, .fma = true}), Isa::Avx2);
  EXPECT_EQ(Isa::from_features({.avx2 = true, .fma = false}), Isa::Scalar) << "AVX2 without FMA";
  EXPECT_EQ(Isa::from_features({.avx2 = false, .fma = true}), Isa::Scalar);
  constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx2 = 1u << 5;
  EXPECT_EQ(Isa::from_features(CpuFeatures::from_bits({kFma | kOsxsave, kAvx2, 0b111})), Isa::Avx2);
  EXPECT_EQ(Isa::from_features(CpuFeatures::from_bits({kFma | kOsxsave, kAvx2, 0b011})), Isa::Scalar)
      << "AVX state not saved by the operating system";
  EXPECT_EQ(sizeof(Isa), 1u);
}

// Every activation on both paths, through a pointwise layer whose output is
// its bias: 9 pixels, so that the AVX2 path's tile and single pixel both run.
TEST(Act, Table) {
  struct Case {
    Act act;
    float v, want;
  };
  const Case cases[] = {
      {Act::HardSwish, -3.0f, -0.0f}, {Act::HardSwish, -7.5f, -0.0f}, {Act::HardSwish, 3.0f, 3.0f},
      {Act::HardSwish, 1.0f, 4.0f / 6.0f}, {Act::Relu6, 7.0f, 6.0f},   {Act::Relu6, -1.0f, 0.0f},
      {Act::Relu6, 2.5f, 2.5f},       {Act::Relu, -2.0f, 0.0f},        {Act::Relu, 2.0f, 2.0f},
      {Act::Sigmoid, 0.0f, 0.5f},     {Act::None, -1.25f, -1.25f},
  };
  const std::vector<float> x(9, 0.0f), wts(8, 0.0f);
  for (Isa isa : testing_support::runnable_isas())
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "act " << int(c.act) << " of " << c.v << " on isa " << int(isa));
      EXPECT_TRUE(same_bits({activate(c.act, c.v)}, {c.want}));
      std::vector<float> y(9 * 8);
      gemm::pointwise(isa, x, 1, wts, std::vector<float>(8, c.v), 8, c.act, y);
      EXPECT_TRUE(same_bits(y, std::vector<float>(y.size(), c.want)));
    }
}

TEST(Conv, BothPathsMatchTheirReference) {
  const ConvShape shapes[] = {
      {5, 5, 3, 3, 2, 8},  {7, 6, 3, 3, 1, 16}, {4, 4, 2, 3, 2, 5}, {9, 7, 5, 5, 2, 8},
      {1, 1, 3, 3, 1, 8},  {6, 6, 1, 5, 1, 24}, {3, 11, 4, 1, 1, 8}, {8, 5, 3, 3, 3, 12},
      {6, 7, 3, 3, 2, 32}, {5, 5, 2, 3, 1, 40}, {4, 6, 3, 3, 2, 64},
      // Rows wide enough for tiles of 8 pixels sharing their taps on the
      // sixteen-lane form, with pixels left after them: the nets' stems (3 to
      // 32 and 3 to 16, stride 2) and wider windows with edges on both sides.
      {18, 22, 3, 3, 2, 32}, {9, 34, 3, 3, 2, 16}, {7, 21, 2, 3, 1, 24}, {6, 20, 1, 5, 1, 40}, {5, 27, 3, 3, 2, 8},
  };
  std::uint32_t seed = 1;
  for (const auto& s : shapes)
    for (Act act : kActs) {
      SCOPED_TRACE(testing::Message() << s.h << "x" << s.w << "x" << s.cin << " k" << s.k << " s" << s.stride
                                      << " -> " << s.cout << ", act " << int(act));
      const auto [x, wts, bias] = random_layer(s.h * s.w * s.cin, s.k * s.k * s.cin * s.cout, s.cout, seed);
      const std::size_t outputs = axis(long(s.h), long(s.k), long(s.stride)).out *
                                  axis(long(s.w), long(s.k), long(s.stride)).out * s.cout;
      std::vector<float> y(outputs);
      conv::conv(Isa::Scalar, x, s.h, s.w, s.cin, s.k, s.stride, wts, bias, s.cout, act, y);
      EXPECT_TRUE(same_bits(y, conv_ref(Rounding::Separate, s, x, wts, bias, act))) << "portable";
      if (Isa::detect() != Isa::Avx2) continue;
      conv::conv(Isa::Avx2, x, s.h, s.w, s.cin, s.k, s.stride, wts, bias, s.cout, act, y);
      const auto fused = conv_ref(avx2_rounding(s.cout), s, x, wts, bias, act);
      EXPECT_TRUE(same_bits(y, fused)) << "AVX2";
      // Where the processor has AVX-512 the request above took the sixteen-lane
      // form: the eight-lane form alone must give the same bits.
      if (!gemm::avx512::runs() || s.cout % 8 != 0) continue;
      const Sliding sliding = Sliding::make(s.h, s.w, s.k, s.stride);
      std::vector<float> narrow(outputs, -1.0f);
      conv::conv_avx2(sliding, s.cin, s.cout, x, wts, bias, act, narrow);
      EXPECT_TRUE(same_bits(narrow, fused)) << "eight lanes";
    }
}

TEST(Depthwise, BothPathsMatchTheirReference) {
  const dw::Geom geoms[] = {
      {7, 5, 8, 3, 1}, {8, 8, 16, 3, 2}, {5, 9, 3, 3, 2}, {6, 6, 8, 5, 1}, {9, 4, 24, 5, 2}, {1, 1, 8, 3, 1},
      // Rows with four and more whole windows side by side, and some left after
      // them; four channel groups and more side by side at the edges.
      {4, 14, 8, 3, 1}, {5, 20, 16, 3, 2}, {3, 11, 8, 3, 2}, {6, 9, 40, 3, 1}, {5, 7, 32, 5, 2},
  };
  std::uint32_t seed = 100;
  for (const auto& g : geoms)
    for (Act act : kActs) {
      SCOPED_TRACE(testing::Message() << g.h << "x" << g.w << "x" << g.c << " k" << g.k << " s" << g.stride
                                      << ", act " << int(act));
      const auto [x, wts, bias] = random_layer(g.h * g.w * g.c, g.k * g.k * g.c, g.c, seed);
      const auto want = dw_ref(Rounding::Separate, g, x, wts, bias, act);
      std::vector<float> y(want.size());
      dw::depthwise_rows(Isa::Scalar, g, x, wts, bias, act, 0, y);
      EXPECT_TRUE(same_bits(y, want)) << "portable";
      if (Isa::detect() != Isa::Avx2) continue;
      dw::depthwise_rows(Isa::Avx2, g, x, wts, bias, act, 0, y);
      EXPECT_TRUE(same_bits(y, dw_ref(avx2_rounding(g.c), g, x, wts, bias, act))) << "AVX2";
    }
}

TEST(Depthwise, ARowRangeEqualsTheSameRowsOfAFullCall) {
  const dw::Geom g{7, 5, 8, 3, 1};
  const auto x = random_floats(7 * 5 * 8, 7), wts = random_floats(9 * 8, 8), bias = random_floats(8, 9);
  const std::size_t row = 5 * 8;
  for (Isa isa : testing_support::runnable_isas()) {
    std::vector<float> full(7 * row), part(3 * row);
    dw::depthwise_rows(isa, g, x, wts, bias, Act::Relu6, 0, full);
    dw::depthwise_rows(isa, g, x, wts, bias, Act::Relu6, 2, part);
    EXPECT_TRUE(same_bits(part, {full.begin() + 2 * row, full.begin() + 5 * row})) << "isa " << int(isa);
  }
}

TEST(Pointwise, BothPathsMatchTheirReference) {
  struct Shape {
    std::size_t n, cin, cout;
  };
  // The AVX2 tiles: 6 pixels by 16 or 8 channels, a tile of the 1 to 5 pixels
  // after them, and the channels outer where they outnumber the pixels.
  const Shape shapes[] = {{13, 7, 16}, {8, 3, 8}, {21, 24, 32}, {5, 1, 8},  {13, 7, 12}, {0, 4, 8},
                          {17, 9, 3},  {6, 5, 24}, {19, 11, 40}, {12, 2, 48}, {7, 33, 8},
                          {11, 6, 40}, {40, 16, 24}};
  std::uint32_t seed = 200;
  for (const auto& s : shapes)
    for (Act act : kActs) {
      SCOPED_TRACE(testing::Message() << s.n << " pixels, " << s.cin << " -> " << s.cout << ", act " << int(act));
      const auto [x, wts, bias] = random_layer(s.n * s.cin, s.cin * s.cout, s.cout, seed);
      std::vector<float> y(s.n * s.cout);
      gemm::pointwise(Isa::Scalar, x, s.cin, wts, bias, s.cout, act, y);
      EXPECT_TRUE(same_bits(y, pointwise_ref(Rounding::Separate, s.cin, s.cout, x, wts, bias, act))) << "portable";
      if (Isa::detect() != Isa::Avx2) continue;
      gemm::pointwise(Isa::Avx2, x, s.cin, wts, bias, s.cout, act, y);
      EXPECT_TRUE(same_bits(y, pointwise_ref(avx2_rounding(s.cout), s.cin, s.cout, x, wts, bias, act))) << "AVX2";
    }
}

// Where the processor has AVX-512 the AVX2 request takes the sixteen-lane
// form: tiles of 8 pixels by 32, 16 or a last 8 channels, and 1 to 7 pixels
// after them. It must give the eight-lane form's bits, and both the fused
// reference's.
TEST(Pointwise, TheSixteenLaneFormGivesTheEightLaneFormsBits) {
  if (!gemm::avx512::runs()) GTEST_SKIP() << "this processor lacks AVX-512";
  struct Shape {
    std::size_t n, cin, cout;
  };
  const Shape shapes[] = {{8, 5, 32},  {9, 3, 16},  {15, 7, 8},  {23, 24, 24}, {17, 96, 40}, {1, 1, 48},
                          {36, 64, 96}, {7, 9, 56}, {16, 33, 64}, {0, 4, 8},   {100, 16, 144},
                          {20, 12, 88}};  // more output channels than pixels: the channels outer
  std::uint32_t seed = 300;
  for (const auto& s : shapes)
    for (Act act : kActs) {
      SCOPED_TRACE(testing::Message() << s.n << " pixels, " << s.cin << " -> " << s.cout << ", act " << int(act));
      const auto [x, wts, bias] = random_layer(s.n * s.cin, s.cin * s.cout, s.cout, seed);
      std::vector<float> wide(s.n * s.cout, -1.0f), narrow(s.n * s.cout, -2.0f);
      gemm::avx512::pointwise(x, s.cin, wts, bias, s.cout, act, wide);
      gemm::avx2::pointwise(x, s.cin, wts, bias, s.cout, act, narrow);
      EXPECT_TRUE(same_bits(wide, narrow));
      EXPECT_TRUE(same_bits(wide, pointwise_ref(Rounding::Fused, s.cin, s.cout, x, wts, bias, act)));
    }
}

// 13 pixels: two 6-pixel tiles and a tile of 1 pixel on the AVX2 path with
// cout 16; with cout 12 the AVX2 request takes the portable path.
TEST(Pointwise, TheOutputWidthChoosesThePath) {
  SKIP_WITHOUT_AVX2();
  const std::size_t cin = 64;
  for (std::size_t cout : {16u, 12u}) {
    const auto x = random_floats(13 * cin, 31), wts = random_floats(cin * cout, 32), bias = random_floats(cout, 33);
    std::vector<float> y(13 * cout);
    gemm::pointwise(Isa::Avx2, x, cin, wts, bias, cout, Act::None, y);
    const auto separate = pointwise_ref(Rounding::Separate, cin, cout, x, wts, bias, Act::None);
    const auto fused = pointwise_ref(Rounding::Fused, cin, cout, x, wts, bias, Act::None);
    ASSERT_FALSE(same_bits(separate, fused)) << "the inputs must tell the roundings apart";
    EXPECT_TRUE(same_bits(y, cout == 16 ? fused : separate)) << "cout " << cout;
  }
}

TEST(Transpose2x2, TheSmallestExampleAndAReference) {
  std::vector<float> y(4);
  conv::transpose2x2(std::vector<float>{1.0f}, 1, 1, 1, std::vector<float>{1, 2, 3, 4}, 0.0f, Act::None, y);
  EXPECT_TRUE(same_bits(y, {1, 2, 3, 4}));

  // The portable loop and the forms eight pixels at a time (AVX2) and, where
  // the processor has AVX-512, sixteen (whole runs and the columns left after
  // them).
  struct Shape {
    std::size_t h, w, cin;
  };
  const Shape shapes[] = {{3, 5, 7}, {2, 16, 16}, {3, 37, 16}, {1, 1, 3}, {4, 20, 5}, {2, 33, 24}, {2, 8, 16}, {3, 13, 16}};
  std::uint32_t seed = 41;
  for (const auto& s : shapes)
    for (Act act : kActs) {
      SCOPED_TRACE(testing::Message() << s.h << "x" << s.w << "x" << s.cin << ", act " << int(act));
      const auto [x, wts, bias] = random_layer(s.h * s.w * s.cin, 4 * s.cin, 1, seed);
      std::vector<float> want(4 * s.h * s.w);
      for (std::size_t r = 0; r < s.h; ++r)
        for (std::size_t c = 0; c < s.w; ++c)
          for (std::size_t dy = 0; dy < 2; ++dy)
            for (std::size_t dx = 0; dx < 2; ++dx) {
              float acc = bias[0];
              for (std::size_t ci = 0; ci < s.cin; ++ci)
                acc = acc + x[(r * s.w + c) * s.cin + ci] * wts[(dy * 2 + dx) * s.cin + ci];
              want[(2 * r + dy) * 2 * s.w + 2 * c + dx] = act_ref(act, acc);
            }
      y.assign(want.size(), 0.0f);
      conv::transpose2x2(x, s.h, s.w, s.cin, wts, bias[0], act, y);
      EXPECT_TRUE(same_bits(y, want));
      y.assign(want.size(), 0.0f);
      conv::transpose2x2_scalar(x, s.h, s.w, s.cin, wts, bias[0], act, y);
      EXPECT_TRUE(same_bits(y, want)) << "portable";
      if (Isa::detect() != Isa::Avx2) continue;
      y.assign(want.size(), 0.0f);
      conv::transpose2x2_avx2(x, s.h, s.w, s.cin, wts, bias[0], act, y);
      EXPECT_TRUE(same_bits(y, want)) << "eight lanes";
      if (!gemm::avx512::runs()) continue;
      y.assign(want.size(), 0.0f);
      conv::avx512::transpose2x2(x, s.h, s.w, s.cin, wts, bias[0], act, y);
      EXPECT_TRUE(same_bits(y, want)) << "sixteen lanes";
    }
}

TEST(LayerKernels, WrongLengthsPanicWithTheirTexts) {
  const std::vector<float> x(5 * 5 * 8, 1.0f), wts3(9 * 8, 1.0f), bias(8, 0.0f), pw(8 * 8, 1.0f);
  const dw::Geom g{5, 5, 8, 3, 1};
  std::vector<float> y_rows_past(4 * 5 * 8), y_partial(2 * 5 * 8 + 3), y_short(9 * 8 - 1), y_conv(5 * 5 * 8 + 1);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string text;
  };
  const Case cases[] = {
      {"depthwise rows past the output", [&] { dw::depthwise_rows(Isa::Scalar, g, x, wts3, bias, Act::None, 2, y_rows_past); },
       "assertion failed: rows.end <= oh"},
      {"depthwise y not whole rows", [&] { dw::depthwise_rows(Isa::Scalar, g, x, wts3, bias, Act::None, 0, y_partial); },
       "assertion failed: length of y 83 is not a whole number of rows of 40"},
      {"pointwise y", [&] { gemm::pointwise(Isa::Scalar, std::span(x).first(9 * 8), 8, pw, bias, 8, Act::None, y_short); },
       "assertion `left == right` failed: length of y\n  left: 71\n right: 72"},
      {"conv y", [&] { conv::conv(Isa::Scalar, x, 5, 5, 8, 3, 1, std::vector<float>(9 * 64), bias, 8, Act::None, y_conv); },
       "assertion `left == right` failed: length of y\n  left: 201\n right: 200"},
      {"conv weights", [&] { conv::conv(Isa::Scalar, x, 5, 5, 8, 3, 1, wts3, bias, 8, Act::None, y_conv); },
       "assertion `left == right` failed: length of weights\n  left: 72\n right: 576"},
      {"transposed y", [&] { conv::transpose2x2(x, 5, 5, 8, std::vector<float>(32), 0.0f, Act::None, y_short); },
       "assertion `left == right` failed: length of y\n  left: 71\n right: 100"},
  };
  for (const auto& c : cases) EXPECT_EQ(panic_text(c.call), c.text) << c.name;
}

}  // namespace
}  // namespace tinynet::kernels
