#pragma once
// One layer of a processor frame: which picture it is, where it goes and how
// it lies over the layers under it. A frame is an ordered list of them, drawn
// bottom to top; whoever makes the list decides the order, the drawer only
// follows it.
#include <cstdint>
#include <span>

#include "player/frame/camera_layer.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// How a covering frame is keyed.
enum class ClipKey : std::uint8_t {
  None = 0,         // cover fit, no key
  Green = 1,        // cover fit and the default green key
  LightOnBlack = 2, // bright pixels over the picture, black drops out
};

struct Layer {
  enum class Kind : std::uint8_t {
    // `frame` (full BGRA) shown through `camera`: its window in its rectangle,
    // turned, mirrored, graded and keyed; over the layers under it, or over
    // the camera layer's own backdrop or opaque black when it is the first.
    Camera,
    // `frame` (full BGRA) cover-fitted over the whole output with `opacity` and `key`.
    Cover,
    // `pixels`: opaque BGRA of the output's size in place of what is under
    // it; none: opaque black.
    Fill,
    // `pixels`: premultiplied BGRA of the output's size over what is under it.
    Over,
    // `pixels`: premultiplied RGBA of the output's size over what is under
    // it; `rows`, when given, holds per output row 0 where it is clear (see
    // painted_rows), so that those rows are not read.
    OverRgba,
  };

  static Layer camera_of(const vcam_core::DecodedFrame& frame, CameraLayer& camera) {
    return {.kind = Kind::Camera, .frame = &frame, .camera = &camera};
  }
  static Layer cover_of(const vcam_core::DecodedFrame& frame, std::uint8_t opacity, ClipKey key,
                        std::uint64_t number = 0) {
    return {.kind = Kind::Cover, .frame = &frame, .opacity = opacity, .key = key, .number = number};
  }
  static Layer fill_of(std::span<const std::uint8_t> pixels) { return {.kind = Kind::Fill, .pixels = pixels}; }
  static Layer over_of(std::span<const std::uint8_t> pixels) { return {.kind = Kind::Over, .pixels = pixels}; }
  static Layer over_rgba_of(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t> rows = {}) {
    return {.kind = Kind::OverRgba, .pixels = pixels, .rows = rows};
  }
  // The same layer as a stand-in (see `shows`).
  Layer standing_in() const {
    Layer layer = *this;
    layer.shows = false;
    return layer;
  }

  Kind kind = Kind::Cover;
  const vcam_core::DecodedFrame* frame = nullptr;
  CameraLayer* camera = nullptr;
  std::span<const std::uint8_t> pixels = {};
  std::span<const std::uint8_t> rows = {};
  std::uint8_t opacity = 255;
  ClipKey key = ClipKey::None;
  // A number the maker of a keyed cover gives each clip it shows, so that the
  // drawer keeps a keyed frame's rows while it is drawn again (see
  // KeptKeys::begin); 0 keeps nothing.
  std::uint64_t number = 0;
  // False for a layer that only stands in for something (the standby card,
  // a scene's backdrop): a frame of stand-ins alone is not made.
  bool shows = true;
};

}  // namespace player::frame
