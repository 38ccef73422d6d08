#pragma once
// One 1080 x 1920 output frame on the processor: camera layer (or the standby
// card), clip, scene picture and overlay, then its NV12 form.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/frame/camera_draw.hpp"
#include "player/frame/camera_layer.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/kept_keys.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// How a clip frame is drawn.
enum class ClipKey : std::uint8_t {
  None = 0,         // cover fit, no key
  Green = 1,        // cover fit and the default green key
  LightOnBlack = 2, // bright pixels over the picture, black drops out
};

struct ClipLayer {
  const vcam_core::DecodedFrame* frame = nullptr;
  std::uint8_t opacity = 255;
  ClipKey key = ClipKey::None;
  // A number the clip source gives each clip it shows, so that the frame
  // layers keep a keyed frame's rows while it is drawn again (see
  // KeptKeys::begin); 0 keeps nothing.
  std::uint64_t number = 0;
};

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

// The layers of one output frame, made ready and checked before a byte is
// drawn, so that where the frame goes is chosen only once it will be made.
class FrameLayers {
 public:
  // False when there is neither camera, overlay nor clip; an error when a
  // layer cannot be drawn. Keeps `in`'s pictures and `layer` by reference.
  std::expected<bool, std::string> prepare(const FrameInputs& in, frame::CameraLayer& layer);

  // Draws the whole prepared frame into `out`, band by band, and its NV12
  // form (kNv12Bytes) into `nv12` unless that is null.
  void draw(const OutRows& out, std::uint8_t* nv12);

 private:
  // A camera that fills every row under a clip mixed over it: each camera
  // row is made in a row of its own, still in the nearest cache when the
  // clip is mixed over it into the output, so the output row is written
  // once and a repeated camera row is not made again.
  void draw_camera_under_clip(const OutRows& out, std::uint32_t first, std::uint32_t end);

  static constexpr std::size_t kNoRow = SIZE_MAX;
  FrameInputs in_;
  std::vector<std::uint8_t> camera_row_ = std::vector<std::uint8_t>(kRowBytes);
  std::size_t camera_source_ = kNoRow;  // the camera row in camera_row_
  std::optional<CameraRows> camera_;
  std::optional<CoverRows> card_;
  std::optional<CoverRows> clip_;
  KeptKeys clip_keys_;  // of the keyed clip frame drawn last
};

// True when a frame was made (the BGRA buffer holds it, the NV12 buffer its
// NV12 form); false, touching nothing, when there was neither camera, overlay
// nor clip. A failure leaves both buffers unchanged.
std::expected<bool, std::string> compose_clip(std::vector<std::uint8_t>& bgra, std::vector<std::uint8_t>& nv12,
                                              const FrameInputs& in, frame::CameraLayer& layer);

}  // namespace player::frame
