#pragma once
// A picture drawn over the output one row at a time with a key and an
// opacity. An enlarged picture reads the same source column for neighbouring
// output columns, so the key runs once per distinct source column; each
// output pixel then takes its column's keyed pixel and coverage and is mixed
// over what is there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "player/frame/green_key.hpp"

namespace player::frame {

class KeyedRow {
 public:
  // `runs` gives, per output column, the index of its distinct source column
  // (see DistinctColumns); `key` null keeps every pixel at alpha 255.
  KeyedRow(std::span<const std::uint32_t> runs, std::size_t distinct, std::uint8_t opacity, KeyMemo* key,
           RowBuild build = row_build());

  // Where the caller puts the source pixel (B, G, R, any) of each distinct
  // column before `key_row`.
  std::uint32_t* source_pixels() { return run_px_.data(); }

  // Keys the source pixels.
  void key_row();
  // What the last `key_row` made of the source pixels: the keyed pixels and
  // their key alphas, one per distinct column.
  std::span<const std::uint32_t> keyed_pixels() const { return {run_px_.data(), run_alpha_.size()}; }
  std::span<const std::uint8_t> key_alphas() const { return run_alpha_; }
  // Instead of the source pixels and `key_row`: what `key_row` made of the
  // same source pixels before, as KeptKeys kept it.
  void key_row_as(const std::uint32_t* kept);

  // Mixes the row made by the last `key_row` over `out`; a repeated source
  // row calls this alone.
  void draw(std::uint8_t* out) const;
  // The same over the row `under` (as long as `out`), written into `out`.
  void draw_over(std::uint8_t* out, const std::uint8_t* under) const;
  // The same over opaque black, whatever `out` holds.
  void draw_over_black(std::uint8_t* out) const;
  // The source pixels as they are, made opaque, over whatever `out` holds:
  // a picture with neither key nor opacity, which needs no `key_row`.
  void draw_opaque(std::uint8_t* out) const;

 private:
  // The mixing words of the key alphas at this row's opacity.
  void make_cover();

  std::vector<std::uint32_t> runs_;
  KeyMemo* key_;
  std::vector<std::uint32_t> run_px_, run_cover_;
  std::vector<std::uint8_t> run_alpha_;  // one per distinct column
  std::uint8_t opacity_;
  RowBuild build_;
};

}  // namespace player::frame
