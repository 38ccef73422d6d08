/*
 * Runs an optional pointwise expansion, a depthwise filter and a pointwise projection over bands
 * of output rows, so that the layers in between need scratch for one band, not the whole image.
 * The caller chooses a band, sizes both scratch buffers for it with the length functions and
 * passes that same band to `run`. Expanded rows that neighbouring bands share stay in scratch from
 * one band to the next.
 */
#include "tinynet/kernels/block.hpp"

#include <algorithm>

#include "checks.hpp"
#include "tinynet/kernels/dw.hpp"
#include "tinynet/kernels/ew.hpp"
#include "tinynet/kernels/gemm.hpp"

namespace tinynet::kernels::block {
namespace {

std::size_t mid_channels(const Block& b) { return b.project.cin; }

dw::Geom geom(const Block& b) { return {b.h, b.w, mid_channels(b), b.dw.k, b.dw.stride}; }

// Expanded rows a band of `band` output rows reads at most.
std::size_t band_input_rows(const Block& b, std::size_t band) {
  // A band of 4 rows at stride 2 with a kernel of 3 reads 3 * 2 + 3 = 9 rows. `band` must be at
  // least 1, as the subtraction is unsigned.
  return std::min(b.h, (band - 1) * b.dw.stride + b.dw.k);
}

}  // namespace

std::size_t expanded_len(const Block& b, std::size_t band) {
  return b.expand != nullptr ? band_input_rows(b, band) * b.w * mid_channels(b) : 0;
}

std::size_t filtered_len(const Block& b, std::size_t band) { return band * b.out_cols() * mid_channels(b); }

// The budget covers the expanded rows alone, and the result is at least 1 even where one row does
// not fit. Without an expansion that length is 0, so the band grows to the full output height.
std::size_t band_within(const Block& b, std::size_t bytes) {
  std::size_t band = 1;
  while (band < b.out_rows() && expanded_len(b, band + 1) * sizeof(float) <= bytes) ++band;
  return band;
}

void run(Isa isa, const Block& b, std::span<const float> x, std::size_t band, std::span<float> expanded,
         std::span<float> filtered, std::span<float> y) {
  const std::size_t cin = b.in_channels(), mid = mid_channels(b), cout = b.project.cout;
  require(band >= 1, "assertion failed: band >= 1");
  require(b.expand == nullptr || b.expand->cout == mid, "assertion failed: expand.cout == project.cin");
  require(!b.residual || (b.dw.stride == 1 && cout == cin), "assertion failed: a residual block keeps its shape");
  require_len("length of x", x.size(), b.h * b.w * cin);
  require_len("length of y", y.size(), b.out_rows() * b.out_cols() * cout);
  require(expanded.size() >= expanded_len(b, band) && filtered.size() >= filtered_len(b, band),
          "assertion failed: the scratch holds one band");
  const dw::Geom g = geom(b);
  const std::size_t in_row = b.w * cin, mid_row = b.w * mid, out_row = b.out_cols() * cout;
  std::size_t held_first = 0, held_end = 0;  // expanded rows at the start of `expanded`
  for (std::size_t r0 = 0; r0 < b.out_rows(); r0 += band) {
    const std::size_t r1 = std::min(b.out_rows(), r0 + band);
    const dw::Rows read = dw::input_rows(g, r0, r1);
    std::span<const float> source = x;
    std::size_t source_row0 = 0;
    if (b.expand != nullptr) {
      // Keep the rows this band shares with the last one, expand the rest.
      if (read.first >= held_end) {
        held_first = held_end = read.first;
      } else if (read.first > held_first) {
        // After a read of [0, 5), a read of [3, 9) moves rows 3 and 4 to the front and expands
        // rows 5 to 8 behind them. The copy runs forward to a lower address, so source and
        // destination may overlap.
        std::copy(expanded.begin() + (read.first - held_first) * mid_row,
                  expanded.begin() + (held_end - held_first) * mid_row, expanded.begin());
        held_first = read.first;
      }
      if (read.end > held_end)
        gemm::pointwise(isa, x.subspan(held_end * in_row, (read.end - held_end) * in_row), cin, b.expand->weights,
                        b.expand->bias, mid, b.expand->act,
                        expanded.subspan((held_end - held_first) * mid_row, (read.end - held_end) * mid_row));
      held_end = read.end;
      source = expanded.first((held_end - held_first) * mid_row);
      source_row0 = held_first;
    }
    const std::span<float> band_filtered = filtered.first((r1 - r0) * b.out_cols() * mid);
    dw::depthwise_band(isa, g, source, source_row0, b.dw.weights, b.dw.bias, b.dw.act, r0, band_filtered);
    const std::span<float> out = y.subspan(r0 * out_row, (r1 - r0) * out_row);
    gemm::pointwise(isa, band_filtered, mid, b.project.weights, b.project.bias, cout, b.project.act, out);
    // The sum is taken in place, after the projection's activation. `x` is read again here once
    // these rows of `y` are written, so the two must not overlap.
    if (b.residual) ew::add(isa, out, x.subspan(r0 * in_row, out.size()), out);
  }
}

}  // namespace tinynet::kernels::block
