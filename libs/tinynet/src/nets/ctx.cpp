/*
 * Runs network layers on tensors held in an arena. A layer allocates its output first, because the
 * arena checks each input's slot against it, then fetches the spans, calls the kernel and returns
 * the handle for the next layer. Pointwise and depthwise layers divide large work among the pool's
 * workers, and a block takes a different route depending on whether there are any.
 */
#include "ctx.hpp"

#include "../checks.hpp"
#include "tinynet/kernels/block.hpp"
#include "tinynet/kernels/conv.hpp"
#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/ew.hpp"
#include "tinynet/kernels/gemm.hpp"

namespace tinynet::nets {
namespace {

// Reached exactly by a pointwise layer of 32 x 32 pixels from 16 to 16 channels: 1024 * 16 * 16 =
// 262144.
constexpr std::size_t kSplitFrom = 0x40000;  // multiply-adds of one layer

// The expanded rows of one band: well inside one core's second-level cache,
// beside the band's filtered rows, the block's weights and its output rows.
constexpr std::size_t kBandBytes = 0x30000;

kernels::block::Pointwise pointwise_of(const Pw& layer, kernels::Act act) {
  return {layer.weights, layer.bias, layer.cin, layer.cout, act};
}

// Rounds up, so 5 over 2 gives 3; d must not be 0.
std::size_t ceil_div(std::size_t n, std::size_t d) { return (n + d - 1) / d; }

}  // namespace

// The parts are disjoint and together cover total, each starting at a multiple or at total. For
// 100 in 3 parts by 8, ceil(100 / 3) = 34 rounds up to 40, giving [0, 40), [40, 80) and [80, 100).
// Rounding can leave later parts empty: 10 in 4 parts by 8 gives [0, 8), [8, 10) and two empty
// ranges.
Range split_range(std::size_t total, std::size_t parts, std::size_t multiple, std::size_t part) {
  const std::size_t each = ceil_div(ceil_div(total, parts), multiple) * multiple;
  const std::size_t begin = std::min(total, part * each);
  return {begin, std::min(total, begin + each)};
}

bool Ctx::split(std::size_t multiply_adds) const {
  return pool_ != nullptr && pool_->workers() > 0 && multiply_adds >= kSplitFrom;
}

// The output's size bounds the loop, so rgb must hold at least h * w * 3 bytes. With scale 0.5 and
// shift -1, a byte of 4 becomes 1.
TensorRef Ctx::input(std::span<const std::uint8_t> rgb, std::size_t h, std::size_t w, float scale, float shift) {
  const TensorRef y = arena_.alloc(h, w, 3);
  std::span<float> out = arena_.output(y);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(rgb[i]) * scale + shift;
  return y;
}

TensorRef Ctx::stem(TensorRef x, std::span<const float> weights, std::span<const float> bias, std::size_t cout,
                    kernels::Act act) {
  // Odd sizes round up: 5 x 7 becomes 3 x 4.
  const TensorRef y = arena_.alloc(ceil_div(x.h, 2), ceil_div(x.w, 2), cout);
  kernels::conv::conv(isa_, arena_.input(x, y), x.h, x.w, x.c, 3, 2, weights, bias, cout, act, arena_.output(y));
  return y;
}

TensorRef Ctx::pw(TensorRef x, const Pw& layer, kernels::Act act) {
  kernels::require_len("channels of x", x.c, layer.cin);
  const TensorRef y = arena_.alloc(x.h, x.w, layer.cout);
  const std::span<const float> in = arena_.input(x, y);
  const std::span<float> out = arena_.output(y);
  const std::size_t pixels = x.h * x.w;
  // Both spans are cut at pixel boundaries. A pixel's outputs depend on that pixel's inputs alone,
  // so parts can run at the same time without sharing output.
  const auto part = [&](Range r) {
    kernels::gemm::pointwise(isa_, in.subspan(r.begin * layer.cin, (r.end - r.begin) * layer.cin), layer.cin,
                             layer.weights, layer.bias, layer.cout, act,
                             out.subspan(r.begin * layer.cout, (r.end - r.begin) * layer.cout));
  };
  if (!split(pixels * layer.cin * layer.cout)) {
    part({0, pixels});
    return y;
  }
  const std::size_t parts = pool_->workers() + 1;
  pool_->run([&](std::size_t i) {
    // Multiples of 8 pixels keep the sixteen-lane kernel's tiles whole in every part but the last
    // non-empty one.
    const Range r = split_range(pixels, parts, 8, i);
    if (r.end > r.begin) part(r);
  });
  return y;
}

TensorRef Ctx::dw(TensorRef x, const Dw& layer, kernels::Act act) {
  kernels::require_len("channels of x", x.c, layer.c);
  const TensorRef y = arena_.alloc(ceil_div(x.h, layer.stride), ceil_div(x.w, layer.stride), layer.c);
  const std::span<const float> in = arena_.input(x, y);
  const std::span<float> out = arena_.output(y);
  const kernels::dw::Geom geom{x.h, x.w, x.c, layer.k, layer.stride};
  const std::size_t row = y.w * y.c;
  // Gets the whole input but only its own output rows, since a filter also reads input rows around
  // the part's edges; r.begin tells the kernel where its rows lie.
  const auto part = [&](Range r) {
    kernels::dw::depthwise_rows(isa_, geom, in, layer.weights, layer.bias, act, r.begin,
                                out.subspan(r.begin * row, (r.end - r.begin) * row));
  };
  // Each output value takes k * k products from one channel, so the channel count enters only
  // through y's size.
  if (!split(y.size() * layer.k * layer.k)) {
    part({0, y.h});
    return y;
  }
  const std::size_t parts = pool_->workers() + 1;
  pool_->run([&](std::size_t i) {
    const Range r = split_range(y.h, parts, 1, i);
    if (r.end > r.begin) part(r);
  });
  return y;
}

TensorRef Ctx::add(TensorRef a, TensorRef b) {
  const TensorRef y = arena_.alloc(a.h, a.w, a.c);
  // The output takes a's shape, and the kernel requires b to have the same length.
  kernels::ew::add(isa_, arena_.input(a, y), arena_.input(b, y), arena_.output(y));
  return y;
}

TensorRef Ctx::block(TensorRef x, const Pw* expand, const Dw& dw, const Pw& project, bool residual) {
  using kernels::Act;
  // With workers, the layers run one after another over the full image so that each can be split.
  // Without them, the kernel works in bands sized for the cache.
  if (pool_ != nullptr && pool_->workers() > 0) {
    // Without an expansion the depthwise layer reads x directly.
    const TensorRef t = expand != nullptr ? pw(x, *expand, Act::Relu6) : x;
    const TensorRef y = pw(this->dw(t, dw, Act::Relu6), project, Act::None);
    return residual ? add(y, x) : y;
  }
  // shape holds a pointer to this, so it has to live until run returns.
  const kernels::block::Pointwise expand_layer = expand != nullptr ? pointwise_of(*expand, Act::Relu6)
                                                                    : kernels::block::Pointwise{};
  const kernels::block::Block shape{x.h,
                                    x.w,
                                    expand != nullptr ? &expand_layer : nullptr,
                                    {dw.weights, dw.bias, dw.k, dw.stride, Act::Relu6},
                                    pointwise_of(project, Act::None),
                                    residual};
  // The band comes first because the sizes of both scratch buffers depend on it.
  const std::size_t band = kernels::block::band_within(shape, kBandBytes);
  const TensorRef y = arena_.alloc(shape.out_rows(), shape.out_cols(), project.cout);
  // Scratch space needs only a length, hence the shape of len x 1 x 1. Its slots stay taken after
  // the block returns.
  const TensorRef expanded = arena_.alloc(kernels::block::expanded_len(shape, band), 1, 1);
  const TensorRef filtered = arena_.alloc(kernels::block::filtered_len(shape, band), 1, 1);
  kernels::block::run(isa_, shape, arena_.input(x, y), band, arena_.output(expanded), arena_.output(filtered),
                      arena_.output(y));
  return y;
}

TensorRef Ctx::mean(TensorRef x) {
  // The kernel takes its channel count from the output's length, so y has to be exactly x.c long.
  const TensorRef y = arena_.alloc(1, 1, x.c);
  kernels::ew::mean(isa_, arena_.input(x, y), arena_.output(y));
  return y;
}

// s supplies one factor per channel, as a result of mean does, and its length sets the kernel's
// pixel step.
TensorRef Ctx::mul_ch(TensorRef x, TensorRef s) {
  const TensorRef y = arena_.alloc(x.h, x.w, x.c);
  kernels::ew::mul_ch(isa_, arena_.input(x, y), arena_.input(s, y), arena_.output(y));
  return y;
}

TensorRef Ctx::scale_add(TensorRef skip, TensorRef s, TensorRef up) {
  // up must already have skip's size, for instance after resize2.
  const TensorRef y = arena_.alloc(skip.h, skip.w, skip.c);
  kernels::ew::scale_add(isa_, arena_.input(skip, y), arena_.input(s, y), arena_.input(up, y), arena_.output(y));
  return y;
}

TensorRef Ctx::resize2(TensorRef x) {
  const TensorRef y = arena_.alloc(2 * x.h, 2 * x.w, x.c);
  kernels::ew::resize2(isa_, arena_.input(x, y), x.h, x.w, x.c, arena_.output(y));
  return y;
}

}  // namespace tinynet::nets
