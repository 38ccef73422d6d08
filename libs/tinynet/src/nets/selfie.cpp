/*
 * Loads a segmentation network and turns an RGB image into one sigmoid value per pixel. run_sized
 * shrinks the image to 1/16 of each side, keeping s2, s4 and s8 on the way, then climbs back by
 * fusing each of them with the upsampled path. A transposed convolution writes the full-size
 * result to out. create hands out tensors by position and so must follow the order of
 * tensor_table().
 */
#include "tinynet/nets/selfie.hpp"

#include <fmt/format.h>

#include "../checks.hpp"
#include "base/panic.hpp"
#include "ctx.hpp"
#include "selfie_table.hpp"
#include "tinynet/kernels/conv.hpp"

namespace tinynet::nets::selfie {
namespace {

using kernels::Act;

// One decoder stage: the skip and upsampled paths fused under a channel gate.
TensorRef fuse_stage(Ctx& ctx, const std::vector<Pw>& pw, TensorRef skip, TensorRef up, std::size_t pa,
                     const Dw& refine) {
  // pa is a layer number counted from 1, so pa = 32 uses pw[31] and pw[32] for the gate and pw[33]
  // for the fusion. The gate comes from both paths but scales only skip; up is added whole.
  const TensorRef f = ctx.add(skip, up);
  TensorRef gate = ctx.pw(ctx.mean(f), pw[pa - 1], Act::Relu);
  gate = ctx.pw(gate, pw[pa], Act::Sigmoid);
  const TensorRef z = ctx.pw(ctx.scale_add(skip, gate, up), pw[pa + 1], Act::Relu);
  // The refining layer needs stride 1 and z's channel count, since its output is added to z.
  return ctx.add(z, ctx.dw(z, refine, Act::Relu));
}

// Squeeze and excite: x scaled per channel by a gate from its own mean.
TensorRef excite(Ctx& ctx, const std::vector<Pw>& pw, TensorRef x, std::size_t squeeze, Act act) {
  // squeeze is also counted from 1: 2 means pw[1], narrowing 16 channels to 8, and pw[2], widening
  // them back to the 16 that mul_ch scales.
  const TensorRef hidden = ctx.pw(ctx.mean(x), pw[squeeze - 1], act);
  return ctx.mul_ch(x, ctx.pw(hidden, pw[squeeze], Act::Sigmoid));
}

}  // namespace

std::expected<Selfie, format::Error> Selfie::create(std::span<const std::byte> bytes, kernels::Isa isa) {
  auto weights = format::Weights::parse(bytes);
  if (!weights) return std::unexpected(std::move(weights.error()));
  auto tensors = load_tensors(*weights, tensor_table());
  if (!tensors) return std::unexpected(std::move(tensors.error()));
  auto next = tensors->begin();
  Selfie net;
  for (const PwShape& s : kPwShapes) {
    net.pw_.push_back({std::move(next[0]), std::move(next[1]), s.cin, s.cout});
    next += 2;
  }
  for (const DwShape& s : kDwShapes) {
    net.dw_.push_back({std::move(next[0]), std::move(next[1]), s.k, s.c, s.stride});
    next += 2;
  }
  net.stem_w_ = std::move(next[0]);
  net.stem_b_ = std::move(next[1]);
  net.up_w_ = std::move(next[2]);
  // The bias is a single value, stored under the shape {1}, so it is kept as a plain float.
  net.up_b_ = next[3][0];
  net.isa_ = isa;
  return net;
}

void Selfie::run_sized(std::span<const std::uint8_t> rgb, std::size_t width, std::size_t height,
                       std::span<float> out) {
  // Four halvings must divide evenly, or the upsampled sides would not meet the kept ones: a width
  // of 24 shrinks to 12, 6, 3 and 2, and doubling 2 gives 4, not 3.
  if (width == 0 || height == 0 || width % 16 != 0 || height % 16 != 0)
    base::panic(fmt::format("net size {}x{}", width, height));
  kernels::require_len("length of rgb", rgb.size(), width * height * 3);
  kernels::require_len("length of out", out.size(), width * height);
  arena_.reset();
  // No pool is passed, so layers are not split across threads.
  Ctx ctx(arena_, isa_);
  const std::vector<Pw>& pw = pw_;

  const TensorRef s2 = ctx.stem(ctx.input(rgb, height, width, 1.0f / 255.0f, 0.0f), stem_w_, stem_b_, 16,
                                Act::HardSwish);
  const TensorRef a = ctx.dw(ctx.pw(s2, pw[0], Act::Relu), dw_[0], Act::Relu);
  const TensorRef s4 = ctx.pw(excite(ctx, pw, a, 2, Act::Relu), pw[3], Act::None);
  const TensorRef b = ctx.pw(ctx.dw(ctx.pw(s4, pw[4], Act::Relu), dw_[1], Act::Relu), pw[5], Act::None);
  TensorRef t = ctx.dw(ctx.pw(b, pw[6], Act::Relu), dw_[2], Act::Relu);
  const TensorRef s8 = ctx.add(ctx.pw(t, pw[7], Act::None), b);
  const TensorRef d = ctx.dw(ctx.pw(s8, pw[8], Act::HardSwish), dw_[3], Act::HardSwish);
  TensorRef x = ctx.pw(excite(ctx, pw, d, 10, Act::Relu), pw[11], Act::None);
  // n is the expanding layer's number and e the depthwise index. For n = 13 that is pw[12], the
  // gate in pw[13] and pw[14], and the projection pw[15]. Stride 1 and 32 channels at both ends
  // allow the sum with x.
  for (const auto& [n, e] : {std::pair<std::size_t, std::size_t>{13, 4}, {17, 5}, {21, 6}, {25, 7}}) {
    const TensorRef v = ctx.dw(ctx.pw(x, pw[n - 1], Act::HardSwish), dw_[e], Act::HardSwish);
    x = ctx.add(ctx.pw(excite(ctx, pw, v, n + 1, Act::Relu), pw[n + 2], Act::None), x);
  }
  // The gate reads x itself, not the widened tensor it scales; both branches go from 32 to 128
  // channels.
  const TensorRef gate = ctx.pw(ctx.mean(x), pw[29], Act::Sigmoid);
  t = ctx.mul_ch(ctx.pw(x, pw[28], Act::Relu), gate);
  const TensorRef u8 = ctx.pw(ctx.resize2(t), pw[30], Act::None);

  // Each stage is doubled in size and then projected to the channels of the next kept tensor, here
  // from 24 to the 16 of s4.
  const TensorRef u4 = ctx.pw(ctx.resize2(fuse_stage(ctx, pw, s8, u8, 32, dw_[8])), pw[34], Act::None);
  const TensorRef u2 = ctx.pw(ctx.resize2(fuse_stage(ctx, pw, s4, u4, 36, dw_[9])), pw[38], Act::None);
  const TensorRef top = fuse_stage(ctx, pw, s2, u2, 40, dw_[10]);
  kernels::conv::transpose2x2(ctx.view(top), top.h, top.w, top.c, up_w_, up_b_, Act::Sigmoid, out);
}

}  // namespace tinynet::nets::selfie
