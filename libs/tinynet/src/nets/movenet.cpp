/*
 * Loads a pose network from weight bytes and runs it on one RGB image to get keypoints. create
 * hands out the loaded tensors by position, so it must keep to the order of tensor_table(), and
 * run picks layers from pw_ and dw_ by the indices in the tables below. A run passes through the
 * stem, 17 blocks, a three-step pyramid and four heads, whose views go to decode. Each run
 * rewrites arena_ and heat_, so one net serves one run at a time.
 */
#include "tinynet/nets/movenet.hpp"

#include <algorithm>

#include "../checks.hpp"
#include "ctx.hpp"
#include "movenet_table.hpp"

namespace tinynet::nets::movenet {
namespace {

using kernels::Act;

// Input bytes map to byte x 257/32768 - 1, so 255 gives 0.99996948..., not 1.
constexpr float kInputScale = 0.007843017578125f;

// Output channels raised to a multiple of 8, so every layer takes the vector
// path; the added channels have zero weights and bias.
Pw raised(std::vector<float> weights, std::vector<float> bias, const PwShape& shape) {
  // 17 channels become (17 + 7) / 8 * 8 = 24, while 96 stays 96. decode copes with the wider heads
  // by taking each stride from the head's size.
  const std::size_t cout = (shape.cout + 7) / 8 * 8;
  std::vector<float> wide(shape.cin * cout, 0.0f);
  // Weights are cin rows of cout values, so each row is copied to its own wider start; only
  // resizing the vector would misplace every row after the first.
  for (std::size_t row = 0; row < shape.cin; ++row)
    std::copy_n(weights.begin() + row * shape.cout, shape.cout, wide.begin() + row * cout);
  bias.resize(cout, 0.0f);
  return {std::move(wide), std::move(bias), shape.cin, cout};
}

struct Block {
  int expand;  // pointwise layer, or -1 for none
  std::size_t dw;
  std::size_t project;
  bool residual;
};

// The indices skip pointwise layers 5, 12 and 21, which are the laterals. residual is set just
// where the stride is 1 and the channels come back unchanged: block 2 goes 24 to 144 to 24, while
// block 10 ends at 96 from 64 and has none.
constexpr std::array<Block, 17> kBlocks = {{
    {-1, 0, 0, false}, {1, 1, 2, false},   {3, 2, 4, true},    {6, 3, 7, false},   {8, 4, 9, true},
    {10, 5, 11, true}, {13, 6, 14, false}, {15, 7, 16, true},  {17, 8, 18, true},  {19, 9, 20, true},
    {22, 10, 23, false}, {24, 11, 25, true}, {26, 12, 27, true}, {28, 13, 29, false}, {30, 14, 31, true},
    {32, 15, 33, true}, {34, 16, 35, false},
}};

// The lateral layer read after a backbone block: block 2 (C1), 5 (C2), 9 (C3).
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kLaterals = {{{2, 5}, {5, 12}, {9, 21}}};

struct Head {
  std::size_t dw, hidden, out;
};
// Listed in the order decode takes them: centre, heatmaps, offsets, regression.
constexpr std::array<Head, 4> kHeads = {{{20, 41, 42}, {21, 43, 44}, {22, 45, 46}, {23, 47, 48}}};

}  // namespace

std::expected<Movenet, format::Error> Movenet::create(std::span<const std::byte> bytes, kernels::Isa isa,
                                                      std::size_t threads) {
  auto weights = format::Weights::parse(bytes);
  if (!weights) return std::unexpected(std::move(weights.error()));
  auto tensors = load_tensors(*weights, tensor_table());
  if (!tensors) return std::unexpected(std::move(tensors.error()));
  auto next = tensors->begin();
  Movenet net;
  for (const PwShape& shape : kPwShapes) {
    net.pw_.push_back(raised(std::move(next[0]), std::move(next[1]), shape));
    next += 2;
  }
  for (const DwShape& shape : kDwShapes) {
    net.dw_.push_back({std::move(next[0]), std::move(next[1]), 3, shape.c, shape.stride});
    next += 2;
  }
  net.pool_ = std::make_unique<pool::Pool>(threads);
  net.stem_w_ = std::move(next[0]);
  net.stem_b_ = std::move(next[1]);
  net.center_w_ = std::move(next[2]);
  net.heat_.assign(kCells * kKeypoints, 0.0f);
  net.isa_ = isa;
  return net;
}

Keypoints Movenet::run(std::span<const std::uint8_t> rgb) {
  kernels::require_len("length of rgb", rgb.size(), kSide * kSide * 3);
  arena_.reset();
  Ctx ctx(arena_, isa_, pool_.get());

  TensorRef x = ctx.stem(ctx.input(rgb, kSide, kSide, kInputScale, -1.0f), stem_w_, stem_b_, 32, Act::Relu6);
  std::array<TensorRef, kLaterals.size()> laterals;
  for (std::size_t b = 0; b < kBlocks.size(); ++b) {
    const Block& block = kBlocks[b];
    x = ctx.block(x, block.expand < 0 ? nullptr : &pw_[block.expand], dw_[block.dw], pw_[block.project],
                  block.residual);
    // A lateral has to be taken here, before the next block replaces x.
    for (std::size_t l = 0; l < kLaterals.size(); ++l)
      if (kLaterals[l].first == b) laterals[l] = ctx.pw(x, pw_[kLaterals[l].second], Act::None);
  }
  x = ctx.pw(ctx.pw(x, pw_[36], Act::Relu6), pw_[37], Act::None);

  // Feature pyramid back to 48 x 48, deepest lateral first.
  for (std::size_t step = 0; step < 3; ++step) {
    // The sums have 64, 32 and 24 channels in turn; pointwise layers 38 and 39 bring x to the
    // channel count of the next lateral.
    const TensorRef sum = ctx.add(ctx.resize2(x), laterals[2 - step]);
    x = ctx.pw(ctx.dw(sum, dw_[17 + step], Act::None), pw_[38 + step], Act::Relu);
  }

  std::array<TensorRef, kHeads.size()> heads;
  for (std::size_t h = 0; h < kHeads.size(); ++h) {
    const TensorRef hidden = ctx.pw(ctx.dw(x, dw_[kHeads[h].dw], Act::None), pw_[kHeads[h].hidden], Act::Relu);
    // Left linear because decode itself applies the sigmoid to centre and heatmaps, and uses
    // offsets and regression raw.
    heads[h] = ctx.pw(hidden, pw_[kHeads[h].out], Act::None);
  }
  return decode(ctx.view(heads[0]), ctx.view(heads[1]), ctx.view(heads[2]), ctx.view(heads[3]), center_w_, heat_);
}

}  // namespace tinynet::nets::movenet
