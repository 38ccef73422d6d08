#pragma once
// One run's operations: each allocates its output as the arena's newest slot
// and fills it with one kernel. With a pool that has workers, pointwise and
// depthwise layers from 262,144 multiply-adds up are cut into one part per
// thread (by output pixels or rows), which changes no value.
#include <cstdint>
#include <span>

#include "tinynet/kernels/isa.hpp"
#include "tinynet/nets/arena.hpp"
#include "tinynet/nets/layers.hpp"
#include "tinynet/pool.hpp"

namespace tinynet::nets {

using selfie::Arena;
using selfie::Dw;
using selfie::Pw;
using selfie::TensorRef;

class Ctx {
 public:
  Ctx(Arena& arena, kernels::Isa isa, pool::Pool* pool = nullptr) : arena_(arena), isa_(isa), pool_(pool) {}

  // h x w x 3 values, each `scale` x byte + `shift`.
  TensorRef input(std::span<const std::uint8_t> rgb, std::size_t h, std::size_t w, float scale, float shift);
  // 3 x 3 stride 2 convolution to weights' output channels.
  TensorRef stem(TensorRef x, std::span<const float> weights, std::span<const float> bias, std::size_t cout,
                 kernels::Act act);
  TensorRef pw(TensorRef x, const Pw& layer, kernels::Act act);
  TensorRef dw(TensorRef x, const Dw& layer, kernels::Act act);
  TensorRef add(TensorRef a, TensorRef b);
  // An inverted-residual block: the expansion (if any) and the depthwise
  // layer clipped to [0, 6], the projection linear, plus x where `residual`.
  // Without pool workers it runs in bands of rows (kernels/block.hpp), with
  // two small scratch slots in place of the expanded and filtered tensors;
  // with them layer by layer, each layer split. Either gives the same bits.
  TensorRef block(TensorRef x, const Pw* expand, const Dw& dw, const Pw& project, bool residual);
  TensorRef mean(TensorRef x);
  TensorRef mul_ch(TensorRef x, TensorRef s);
  TensorRef scale_add(TensorRef skip, TensorRef s, TensorRef up);
  TensorRef resize2(TensorRef x);

  std::span<const float> view(TensorRef x) const { return arena_.view(x); }

 private:
  bool split(std::size_t multiply_adds) const;

  Arena& arena_;
  kernels::Isa isa_;
  pool::Pool* pool_;
};

}  // namespace tinynet::nets
