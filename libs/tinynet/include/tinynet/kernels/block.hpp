#pragma once
// An inverted-residual block (pointwise expansion, depthwise filter, pointwise
// projection, and its input added back where it keeps its shape) a band of
// output rows at a time. The expanded and filtered tensors never exist whole:
// only the expanded rows that the band's windows read and the band's filtered
// rows, small enough to stay in the processor's cache, where the layer by
// layer form wrote each whole tensor out to memory and read it back. Every
// value comes from the same kernel as layer by layer, and those kernels give a
// pixel or a row the same bits whatever range it is computed in, so the block
// gives the layer by layer form's bits.
#include <cstddef>
#include <span>

#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::block {

// A pointwise layer: weights [cin][cout], bias [cout].
struct Pointwise {
  std::span<const float> weights, bias;
  std::size_t cin = 0, cout = 0;
  Act act = Act::None;
};

// A k x k depthwise layer over the expanded channels: weights [k][k][c], bias [c].
struct Depthwise {
  std::span<const float> weights, bias;
  std::size_t k = 3, stride = 1;
  Act act = Act::None;
};

struct Block {
  std::size_t h = 0, w = 0;         // input rows and columns
  const Pointwise* expand = nullptr;  // none: the depthwise layer reads the input itself
  Depthwise dw;
  Pointwise project;
  bool residual = false;  // y += x; only where the block keeps the input's shape

  std::size_t in_channels() const { return expand != nullptr ? expand->cin : project.cin; }
  std::size_t out_rows() const { return (h + dw.stride - 1) / dw.stride; }
  std::size_t out_cols() const { return (w + dw.stride - 1) / dw.stride; }
};

// The floats each scratch buffer needs for bands of `band` output rows.
std::size_t expanded_len(const Block& block, std::size_t band);
std::size_t filtered_len(const Block& block, std::size_t band);

// The most output rows a band may take for its expanded rows to stay within
// `bytes`; at least 1.
std::size_t band_within(const Block& block, std::size_t bytes);

// y = the block over x (h x w x in_channels), out_rows x out_cols x
// project.cout, `band` output rows at a time. `expanded` and `filtered` are
// scratch of at least expanded_len and filtered_len floats.
void run(Isa isa, const Block& block, std::span<const float> x, std::size_t band, std::span<float> expanded,
         std::span<float> filtered, std::span<float> y);

}  // namespace tinynet::kernels::block
