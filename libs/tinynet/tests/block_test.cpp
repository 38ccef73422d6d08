// The banded inverted-residual block against the same layers run one after
// the other over whole tensors: the same bits for every band height, with the
// band's rows kept, shifted and expanded anew at each stride and padding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel_test_support.hpp"
#include "tinynet/kernels/block.hpp"
#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/ew.hpp"
#include "tinynet/kernels/gemm.hpp"

namespace tinynet::kernels {
namespace {

using testing_support::panic_text;
using testing_support::random_floats;
using testing_support::same_bits;

struct Case {
  std::size_t h, w, cin, mid, cout, k, stride;
  bool expand, residual;
  Act act;  // of the expansion and the depthwise layer
};

// The block's layers as the net ran them before: each over the whole tensor.
std::vector<float> layer_by_layer(Isa isa, const block::Block& b, const std::vector<float>& x) {
  const std::size_t mid = b.project.cin;
  std::vector<float> expanded = x;
  if (b.expand != nullptr) {
    expanded.assign(b.h * b.w * mid, 0.0f);
    gemm::pointwise(isa, x, b.expand->cin, b.expand->weights, b.expand->bias, mid, b.expand->act, expanded);
  }
  std::vector<float> filtered(b.out_rows() * b.out_cols() * mid);
  dw::depthwise_rows(isa, {b.h, b.w, mid, b.dw.k, b.dw.stride}, expanded, b.dw.weights, b.dw.bias, b.dw.act, 0,
                     filtered);
  std::vector<float> y(b.out_rows() * b.out_cols() * b.project.cout);
  gemm::pointwise(isa, filtered, mid, b.project.weights, b.project.bias, b.project.cout, b.project.act, y);
  if (b.residual) ew::add(isa, y, x, y);
  return y;
}

TEST(Block, EveryBandHeightGivesTheLayerByLayerBits) {
  // Even and odd sides (the SAME padding's lead and tail), strides 1 and 2,
  // kernels 3 and 5, channel counts on and off the vector paths, no
  // expansion, and a side smaller than the kernel.
  const Case cases[] = {
      {7, 5, 8, 16, 8, 3, 1, true, true, Act::Relu6},   {8, 8, 4, 24, 8, 3, 2, true, false, Act::Relu6},
      {9, 6, 3, 8, 5, 5, 2, true, false, Act::Relu},    {6, 7, 16, 16, 16, 5, 1, false, true, Act::Relu6},
      {5, 9, 8, 12, 8, 3, 2, true, false, Act::None},    {11, 4, 8, 32, 8, 3, 1, true, true, Act::Relu6},
      {1, 1, 8, 16, 16, 3, 1, true, false, Act::Relu6}, {2, 3, 8, 16, 8, 5, 2, true, false, Act::Relu6},
      {6, 14, 8, 16, 8, 3, 1, true, true, Act::Relu6},  {7, 19, 8, 24, 16, 3, 2, true, false, Act::Relu6},
  };
  std::uint32_t seed = 500;
  for (const Case& c : cases) {
    const auto x = random_floats(c.h * c.w * c.cin, seed++);
    const auto we = random_floats(c.cin * c.mid, seed++), be = random_floats(c.mid, seed++);
    const auto wd = random_floats(c.k * c.k * c.mid, seed++), bd = random_floats(c.mid, seed++);
    const auto wp = random_floats(c.mid * c.cout, seed++), bp = random_floats(c.cout, seed++);
    const block::Pointwise expand{we, be, c.cin, c.mid, c.act};
    const block::Block b{c.h, c.w, c.expand ? &expand : nullptr, {wd, bd, c.k, c.stride, c.act},
                         {wp, bp, c.mid, c.cout, Act::None}, c.residual};
    for (Isa isa : testing_support::runnable_isas()) {
      const std::vector<float> want = layer_by_layer(isa, b, x);
      for (std::size_t band = 1; band <= b.out_rows() + 1; ++band) {
        SCOPED_TRACE(testing::Message() << c.h << "x" << c.w << " " << c.cin << "->" << c.mid << "->" << c.cout
                                        << " k" << c.k << " s" << c.stride << ", isa " << int(isa) << ", band "
                                        << band);
        // Scratch filled with NaN: a value read before it is written shows.
        std::vector<float> expanded(block::expanded_len(b, band), std::nanf("")),
            filtered(block::filtered_len(b, band), std::nanf("")), y(want.size());
        block::run(isa, b, x, band, expanded, filtered, y);
        EXPECT_TRUE(same_bits(y, want));
      }
    }
  }
}

TEST(Block, BandHeightsKeepTheExpandedRowsWithinTheirBytes) {
  const std::vector<float> none;
  const block::Pointwise expand{none, none, 8, 16};
  const block::Block b{20, 10, &expand, {none, none, 3, 2}, {none, none, 16, 8}};  // a row is 640 bytes
  struct Row {
    std::size_t bytes, band;
  };
  // A band of n output rows reads 2n + 1 rows at stride 2.
  const Row rows[] = {{0, 1}, {640 * 3, 1}, {640 * 5 - 1, 1}, {640 * 5, 2}, {640 * 19, 9}, {640 * 21, 10},
                      {1 << 20, 10}};
  for (const Row& r : rows) EXPECT_EQ(block::band_within(b, r.bytes), r.band) << r.bytes << " bytes";
  EXPECT_EQ(block::expanded_len(b, 2), 5u * 10 * 16);
  EXPECT_EQ(block::filtered_len(b, 2), 2u * 5 * 16);
}

TEST(Depthwise, ABandOfInputRowsGivesTheFullInputsRows) {
  const dw::Geom g{9, 4, 8, 3, 2};  // output rows 0..4; rows 1 and 2 read input rows 1 to 5
  const auto x = random_floats(9 * 4 * 8, 31), wts = random_floats(9 * 8, 32), bias = random_floats(8, 33);
  const std::size_t in_row = 4 * 8, out_row = 2 * 8;
  EXPECT_EQ(dw::input_rows(g, 1, 3).first, 1u);
  EXPECT_EQ(dw::input_rows(g, 1, 3).end, 6u);
  EXPECT_EQ(dw::input_rows(g, 0, 1).first, 0u);  // the window's top row lies in the padding
  for (Isa isa : testing_support::runnable_isas()) {
    std::vector<float> full(5 * out_row), part(2 * out_row);
    dw::depthwise_rows(isa, g, x, wts, bias, Act::Relu6, 0, full);
    dw::depthwise_band(isa, g, std::span(x).subspan(1 * in_row, 5 * in_row), 1, wts, bias, Act::Relu6, 1, part);
    EXPECT_TRUE(same_bits(part, {full.begin() + out_row, full.begin() + 3 * out_row})) << "isa " << int(isa);
    const std::string missing = "assertion failed: x holds the rows the windows read";
    EXPECT_EQ(panic_text([&] {
                dw::depthwise_band(isa, g, std::span(x).subspan(2 * in_row, 4 * in_row), 2, wts, bias, Act::None, 1,
                                   part);
              }),
              missing);
    EXPECT_EQ(panic_text([&] {
                dw::depthwise_band(isa, g, std::span(x).subspan(1 * in_row, 4 * in_row), 1, wts, bias, Act::None, 1,
                                   part);
              }),
              missing);
  }
}

}  // namespace
}  // namespace tinynet::kernels
