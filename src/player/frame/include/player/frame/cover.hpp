#pragma once
// Drawing a whole frame so that it covers the destination: scaled to the
// larger ratio, cut equally at both sides of the longer dimension, sampled at
// the nearest pixel.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "player/frame/keyed_row.hpp"
#include "player/frame/kept_keys.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// The source column of every destination column, and the mapping of rows.
class CoverMap {
 public:
  CoverMap(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h);
  const std::vector<std::uint32_t>& columns() const { return columns_; }
  std::uint32_t row(std::uint32_t y) const;

 private:
  double scale_, oy_;
  std::uint32_t src_h_;
  std::vector<std::uint32_t> columns_;
};

// How a covering frame goes over what is there.
enum class CoverMode : std::uint8_t {
  Plain,         // with its opacity
  Keyed,         // with its opacity and the default green key
  LightOnBlack,  // bright pixels add themselves with their brightness as coverage, black leaves it
};

// A full BGRA frame drawn over the 1080 x 1920 BGRA output so that it covers
// it, a band of rows at a time (bands in order, top to bottom). Every drawn
// pixel's alpha becomes 255.
class CoverRows {
 public:
  // Fails with "draw_cover needs a full BGRA frame". Keeps a reference to `frame`.
  static std::expected<CoverRows, std::string> make(const vcam_core::DecodedFrame& frame, std::uint8_t opacity,
                                                    CoverMode mode);
  // Made again for `frame`, as `make` makes it, in the same memory: only for
  // a full BGRA frame of the size the rows were made for, with the same
  // opacity and mode (false, and nothing changed, otherwise).
  bool retake(const vcam_core::DecodedFrame& frame, std::uint8_t opacity, CoverMode mode);

  // Keyed rows are kept in `kept` and taken from there while this frame of
  // the clip numbered `clip` is drawn again (see KeptKeys::begin); other
  // modes let go of what `kept` holds.
  void keep_keys_in(KeptKeys& kept, std::uint64_t clip);

  // Draws the output rows [first_row, end_row) of `dst`.
  void draw(const OutRows& dst, std::uint32_t first_row, std::uint32_t end_row);

  // Whether each row is mixed over what is under it by the key or an opacity
  // (not a plain opaque cover, nor light over black), so that `draw_row_over`
  // can take what is under it from elsewhere.
  bool mixes() const { return mode_ == CoverMode::Keyed || (mode_ == CoverMode::Plain && opacity_ != 255); }
  // Output row `y` mixed over the row `under` into `out`, as `draw` would
  // over `under`; rows in order, top to bottom, and only where `mixes()`.
  // `above`, when given, is output row `y - 1` as this made it over the
  // same `under` row: a repeated source row then only copies it.
  void draw_row_over(std::uint8_t* out, const std::uint8_t* under, std::uint32_t y,
                     const std::uint8_t* above = nullptr);

 private:
  CoverRows(const vcam_core::DecodedFrame& frame, std::uint8_t opacity, CoverMode mode);
  // The source row of output row `y`, its pixels a few rows ahead fetched;
  // `repeat` when the row before read the same one.
  const std::uint8_t* next_row(std::uint32_t y, bool& repeat);
  // The source row's pixels of the distinct columns, keyed; `source_row` is its number.
  void key_row(const std::uint8_t* src_row, std::uint32_t source_row);
  void draw_light_on_black(std::uint8_t* out, const std::uint8_t* src_row) const;

  const vcam_core::DecodedFrame* frame_;
  std::uint32_t width_, height_;  // of the frames the rows are made for
  std::uint8_t opacity_;
  CoverMode mode_;
  CoverMap map_;
  std::vector<std::uint32_t> sources_;  // the distinct source columns, in order
  bool contiguous_ = false;             // they follow one another
  KeyedRow keyed_;
  KeptKeys* kept_ = nullptr;
  std::uint32_t previous_ = UINT32_MAX;  // the source row of the last row drawn
};

// The whole output at once: `key` chooses Keyed over Plain. Also fails with
// "draw_cover destination too small".
std::expected<void, std::string> draw_cover(std::span<std::uint8_t> dst, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, bool key);

// Writes a full BGRA frame into an RGBA destination of any size, replacing
// every pixel; alpha from the default green key when `key` is set, else 255.
std::expected<void, std::string> key_cover_rgba(std::span<std::uint8_t> dst, std::uint32_t width,
                                                std::uint32_t height, const vcam_core::DecodedFrame& frame,
                                                bool key);

}  // namespace player::frame
