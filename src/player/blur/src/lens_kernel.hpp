#pragma once
// The lens blur's walk over a plane, shared by both builds: they differ only
// in the row operations they pass.
//
// The plane is walked in column tiles. Within a tile, the horizontal box sums
// of the last 2R + 1 source rows (every half-width 0 to R) sit in a circular
// buffer, and each output row is written back as soon as every source row it
// needs has been summed. The R pixels left of the next tile are saved before
// a tile overwrites them, so every output comes from source values only and
// the tiling cannot change the result.
//
// The walk's buffers are the caller's scratch, resized for the plane: every
// value in them is written before it is read, so what they held is never seen.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "lens_plan.hpp"
#include "lens_rows.hpp"
#include "player/blur/lens.hpp"

namespace player::blur {

// The half-widths of a disc of radius up to 8, entry k for the rows at +-k.
struct HalfWidths {
  std::array<std::uint32_t, 8 + 1> of{};
  std::uint32_t count = 0;
};

inline HalfWidths half_widths(std::uint32_t r) {
  HalfWidths disc{.count = r + 1};
  for (std::uint32_t k = 0; k <= r; ++k) disc.of[k] = half_width(r, k);
  return disc;
}

template <unsigned C>
class LensWalk {
 public:
  LensWalk(std::span<std::uint8_t> plane, std::uint32_t width, std::size_t rows, RadiusSplit split,
           const RowOps& ops, LensScratch& scratch)
      : plane_(plane.data()),
        width_(width),
        rows_(rows),
        split_(split),
        r_(split.outer),
        slots_(2 * r_ + 1),
        ops_(ops),
        inner_(half_widths(split.inner)),
        outer_(half_widths(split.outer)),
        inner_reciprocal_(disc_reciprocal(split.inner)),
        outer_reciprocal_(disc_reciprocal(split.outer)),
        sums_(sized(scratch.sums, std::size_t{slots_} * (r_ + 1) * std::min(width, max_tile(C)) * C)),
        margin_(sized(scratch.margin, (std::min(width, max_tile(C)) + 2 * r_) * C)),
        disc_sums_(sized(scratch.disc_sums, 2 * std::min(width, max_tile(C)) * C)),
        edges_{sized(scratch.edges[0], rows * r_ * C), sized(scratch.edges[1], rows * r_ * C)},
        slot_of_row_(sized(scratch.slot_of_row, rows)) {
    for (std::size_t y = 0; y < rows; ++y) slot_of_row_[y] = static_cast<std::uint8_t>(y % slots_);
  }

  void run() {
    int left = 0;  // which edge buffer holds the current tile's left context
    for (std::uint32_t x0 = 0; x0 < width_;) {
      x0_ = x0;
      x1_ = tile_end(x0, width_, C);
      left_edges_ = edges_[left];
      if (x1_ < width_) save_edges(edges_[1 - left]);
      run_tile();
      left = 1 - left;
      x0 = x1_;
    }
  }

 private:
  // The first `n` values of `buffer`, grown to hold them.
  template <typename T>
  static T* sized(std::vector<T>& buffer, std::size_t n) {
    if (buffer.size() < n) buffer.resize(n);
    return buffer.data();
  }

  std::uint8_t* row(std::size_t y) const { return plane_ + y * width_ * C; }
  std::size_t samples() const { return std::size_t{x1_ - x0_} * C; }
  std::uint16_t* sums(std::size_t slot, std::uint32_t half_width) {
    return sums_ + (slot * (r_ + 1) + half_width) * samples();
  }

  // The R pixels just left of the next tile, for every row, before this tile
  // writes them.
  void save_edges(std::uint8_t* into) const {
    const std::size_t bytes = std::size_t{r_} * C;
    for (std::size_t y = 0; y < rows_; ++y) std::memcpy(into + y * bytes, row(y) + (x1_ - r_) * C, bytes);
  }

  void run_tile() {
    std::size_t next = 0;  // the next source row to load
    for (std::size_t y = 0; y < rows_; ++y) {
      for (; next <= std::min(y + r_, rows_ - 1); ++next) load(next);
      const Disc inner = disc_rows(y, inner_, inner_reciprocal_);
      const Disc outer = split_.frac > 0 ? disc_rows(y, outer_, outer_reciprocal_) : inner;
      ops_.output(row(y) + std::size_t{x0_} * C, inner, outer, split_.frac, disc_sums_, samples());
    }
  }

  // Source row s into its slot: the margin row (the tile with R pixels of
  // context each side, mirrored at the plane's edges), then its box sums.
  void load(std::size_t s) {
    const std::uint8_t* src = row(s);
    std::uint16_t* m = margin_;
    const std::size_t r = r_;
    if (x0_ > 0) {
      ops_.widen(m, left_edges_ + s * r * C, r * C);
    } else {
      for (std::size_t j = 1; j <= r; ++j) widen_pixel(m + (r - j) * C, src + j * C);
    }
    ops_.widen(m + r * C, src + std::size_t{x0_} * C, samples());
    std::uint16_t* right = m + (r + x1_ - x0_) * C;
    if (x1_ < width_) {
      ops_.widen(right, src + std::size_t{x1_} * C, r * C);
    } else {
      for (std::size_t j = 0; j < r; ++j) widen_pixel(right + j * C, src + (width_ - 2 - j) * C);
    }
    std::array<std::uint16_t*, 8 + 1> box;
    for (std::uint32_t h = 0; h <= r_; ++h) box[h] = sums(slot_of_row_[s], h);
    ops_.box_sums(box.data(), m + r * C, C, r_, samples());
  }

  static void widen_pixel(std::uint16_t* out, const std::uint8_t* in) {
    for (unsigned c = 0; c < C; ++c) out[c] = in[c];
  }

  // Reflection about the first and the last row, which are not repeated.
  std::size_t mirror(std::ptrdiff_t v) const {
    const auto rows = static_cast<std::ptrdiff_t>(rows_);
    if (v < 0) return static_cast<std::size_t>(-v);
    if (v >= rows) return static_cast<std::size_t>(2 * (rows - 1) - v);
    return static_cast<std::size_t>(v);
  }

  // The box sums that make row y's disc sums: each row at offset +-k gives
  // its box sum of the disc's half-width there.
  Disc disc_rows(std::size_t y, const HalfWidths& half_widths, std::uint32_t reciprocal) {
    Disc disc{.rows = {}, .count = 0, .reciprocal = reciprocal};
    disc.rows[disc.count++] = sums(slot_of_row_[y], half_widths.of[0]);
    const auto centre = static_cast<std::ptrdiff_t>(y);
    for (std::size_t k = 1; k < half_widths.count; ++k) {
      const auto offset = static_cast<std::ptrdiff_t>(k);
      disc.rows[disc.count++] = sums(slot_of_row_[mirror(centre - offset)], half_widths.of[k]);
      disc.rows[disc.count++] = sums(slot_of_row_[mirror(centre + offset)], half_widths.of[k]);
    }
    return disc;
  }

  std::uint8_t* plane_;
  std::uint32_t width_;
  std::size_t rows_;
  RadiusSplit split_;
  std::uint32_t r_;
  std::uint32_t slots_;
  const RowOps& ops_;
  HalfWidths inner_, outer_;
  std::uint32_t inner_reciprocal_, outer_reciprocal_;
  std::uint16_t *sums_, *margin_, *disc_sums_;
  std::array<std::uint8_t*, 2> edges_;
  std::uint8_t* slot_of_row_;  // source row v sits in slot v mod (2R + 1)
  std::uint32_t x0_ = 0, x1_ = 0;
  const std::uint8_t* left_edges_ = nullptr;
};

// Blurs one plane with the given row operations.
template <unsigned C>
void walk_lens(std::span<std::uint8_t> plane, std::uint32_t width, float radius, const RowOps& ops,
               LensScratch& scratch) {
  static_assert(C == 1 || C == 2 || C == 4);
  const std::size_t stride = std::size_t{width} * C;
  const std::size_t rows = plane.size() / std::max<std::size_t>(stride, 1);
  const auto split = split_radius(radius, width, rows);
  if (!split) return;
  LensWalk<C>(plane, width, rows, *split, ops, scratch).run();
}

}  // namespace player::blur
