#pragma once
// One 1080 x 1920 output frame on the processor, drawn from an ordered list
// of layers, then its NV12 form; and the studio's usual frame (camera layer or
// the standby card, clip, scene picture and overlay) as such a list.
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/frame/camera_draw.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/frame_layer.hpp"
#include "player/frame/kept_keys.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

struct ClipLayer {
  const vcam_core::DecodedFrame* frame = nullptr;
  std::uint8_t opacity = 255;
  ClipKey key = ClipKey::None;
  std::uint64_t number = 0;  // see Layer::number
};

// The studio's usual frame by its parts.
struct FrameInputs {
  const vcam_core::DecodedFrame* camera = nullptr;  // none: the standby card stands in
  bool camera_shown = true;  // false: no camera layer at all, opaque black (or `back`) instead
  std::span<const std::uint8_t> back = {};  // opaque BGRA under everything; used only when exactly one output frame
  std::span<const std::uint8_t> overlay = {};  // premultiplied RGBA; empty: none
  // Per output row, 0 where the overlay is clear (see painted_rows), so that
  // those rows are not read; empty: every row is looked at.
  std::span<const std::uint8_t> overlay_rows = {};
  std::span<const std::uint8_t> scene = {};    // premultiplied BGRA; drawn only when exactly one output frame
  ClipLayer clip = {};
};

// The camera's layer added to `layers`: `camera` through `look`; the standby
// card for no camera frame; opaque black for a camera not shown, unless
// layers lie under it already. Only a camera frame makes a frame of these
// (see Layer::shows): a frame hidden by the layers under it makes the frame
// with them.
void add_camera(std::vector<Layer>& layers, const vcam_core::DecodedFrame* camera, bool shown, CameraLayer& look);

// `in` as layers added to `layers`, bottom to top: the back, the camera
// through `camera` (or the standby card, or opaque black), the clip, the
// scene picture and the overlay. Pictures of another length than the
// output's are left out.
void add_layers(const FrameInputs& in, frame::CameraLayer& camera, std::vector<Layer>& layers);

// The layers of one output frame, made ready and checked before a byte is
// drawn, so that where the frame goes is chosen only once it will be made.
class FrameLayers {
 public:
  // False when no layer shows (see Layer::shows); an error when a layer
  // cannot be drawn. Keeps `layers` and their pictures by reference.
  std::expected<bool, std::string> prepare(std::span<const Layer> layers);
  // The same for `in`'s layers; false also when there is neither camera,
  // overlay nor clip. Keeps `in`'s pictures and `layer` by reference.
  std::expected<bool, std::string> prepare(const FrameInputs& in, frame::CameraLayer& layer);

  // Draws the whole prepared frame into `out`, band by band, and its NV12
  // form (kNv12Bytes) into `nv12` unless that is null.
  void draw(const OutRows& out, std::uint8_t* nv12);

 private:
  // What one layer keeps from frame to frame: the rows of its picture, made
  // again in the same memory while it stays the same kind of picture.
  struct Drawn {
    std::optional<CameraRows> camera;
    std::optional<CoverRows> cover;
    KeptKeys keys;  // of the keyed frame this cover drew last
  };

  std::expected<void, std::string> prepare_layer(const Layer& layer, Drawn& drawn, bool over_layers);
  // Layer `i` is a camera filling every row under a cover mixed over it:
  // the two are drawn together.
  bool camera_under_cover(std::size_t i) const;
  // Each camera row is made in a row of its own, still in the nearest cache
  // when the cover is mixed over it into the output, so the output row is
  // written once and a repeated camera row is not made again.
  void draw_camera_under_cover(std::size_t i, const OutRows& out, std::uint32_t first, std::uint32_t end);
  void draw_layer(std::size_t i, const OutRows& out, std::uint32_t first, std::uint32_t end);

  static constexpr std::size_t kNoRow = SIZE_MAX;
  std::span<const Layer> layers_;
  std::vector<Layer> inputs_;  // the layers of the FrameInputs prepared last
  // One per layer, never fewer than the longest list so far: growing the
  // list makes new ones and leaves the others where they are.
  std::deque<Drawn> drawn_;
  std::vector<std::uint8_t> camera_row_ = std::vector<std::uint8_t>(kRowBytes);
  std::size_t camera_source_ = kNoRow;  // the camera row in camera_row_
  std::size_t camera_row_layer_ = kNoRow;  // the layer it is of
};

// True when a frame was made (the BGRA buffer holds it, the NV12 buffer its
// NV12 form); false, touching nothing, when there was neither camera, overlay
// nor clip. A failure leaves both buffers unchanged.
std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, frame::CameraLayer& layer);

}  // namespace player::frame
