#pragma once
// The camera layer on the processor: the look's window shown in its
// rectangle, turned, mirrored, colour-graded and green-keyed.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "player/frame/keyed_row.hpp"
#include "player/frame/layer_cache.hpp"
#include "player/frame/output.hpp"

#include "player/frame/camera_layer.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// The camera layer drawn a band of rows at a time (bands in order, top to
// bottom). Made once per frame: it rebuilds the layer's processor tables only
// when what they were made from changed, and keeps the layer and the frame.
// With `over_backdrop` the output already holds an opaque picture that shows
// around and through the camera; otherwise the layer's backdrop or opaque
// black does.
class CameraRows {
 public:
  CameraRows(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer, bool over_backdrop = false,
             RowBuild build = row_build());
  // Made again for the next frame, as the constructor makes it, in the same
  // memory: its distinct columns and keyed row stay while the layer's tables
  // and key are still the ones they were made from.
  void retake(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer, bool over_backdrop = false);

  // Draws the output rows [first_row, end_row) of `out`.
  void draw(const OutRows& out, std::uint32_t first_row, std::uint32_t end_row);

  // Whether every output row is the camera's alone: it covers the whole row
  // and nothing behind it shows through (no backdrop, no picture behind), so
  // a row can be drawn apart from the output.
  bool rows_alone() const;
  // The camera row output row `y` shows: rows that show the same one are the same.
  std::size_t source_row(std::uint32_t y) const;

 private:
  const vcam_core::DecodedFrame* camera_;
  const LayerCache* cache_;
  bool over_backdrop_;
  std::uint32_t x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;  // the visible part of the layer's rectangle
  std::uint32_t fetched_ = 0;  // the last output row whose source row was asked to be fetched
  bool grade_ = false, keyed_ = false;
  RowBuild build_;
  std::vector<std::size_t> sources_;  // the distinct source columns of a row
  std::optional<KeyedRow> row_;       // one row of them graded and keyed, spread over the output
  // What the columns and the row were made from: the tables' key and the key memo.
  std::optional<LayerCache::TableKey> rows_key_;
  const KeyMemo* rows_memo_ = nullptr;
};

// A full BGRA camera frame (checked by the caller) drawn into the whole
// 1080 x 1920 BGRA output at once.
void draw_camera(std::span<std::uint8_t> out, const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer,
                 bool over_backdrop = false, RowBuild build = row_build());

}  // namespace player::frame
