#pragma once
// What the Composer asks of the GPU compositor. The compositor itself is
// built on the GPU layer; until one is made the Composer composes on the
// processor, and any failure here sends the frame to the processor as well.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gpu_compositor/effect_records.hpp"
#include "gpu_compositor/frames.hpp"
#include "gpu_compositor/transform.hpp"
#include "player/look/look.hpp"
#include "vcam_core/sink.hpp"

namespace player::compose {

// A tightly packed BGRA picture, borrowed for the call.
using BgraView = gpu_compositor::BgraFrame;
// A clip frame with its opacity (0..1).
using GpuClip = gpu_compositor::ClipFrame;
// A picture placed by its transform, with its opacity (0..1).
using PlacedPicture = gpu_compositor::PlacedPicture;

// Set by the Composer before every frame; the clip's keys from the key of
// the frame's cover layer.
struct GpuFrameSettings {
  bool surface_only = false;        // presented straight into a sink surface: no read-back
  bool clip_green = true;           // key the clip with the default green key
  bool clip_unchanged = false;      // the clip frame is the one uploaded last time
  bool clip_light_on_black = false;
  bool cutout = false;              // the camera's background treatment is the person cut-out
  // With the cut-out treatment, whether the clip goes behind the person
  // (a clip that forces the cut-out); always so for a clip that cuts the person out alone.
  bool clip_under_person = true;
  std::optional<look::KeyParams> camera_key;
};

using PersonMask = gpu_compositor::PersonMask;
using gpu_compositor::Fill;
using gpu_compositor::FxClip;
using gpu_compositor::kFxClipSlots;
using gpu_compositor::FxClipFrame;
using gpu_compositor::Grade;
using gpu_compositor::Line;
using gpu_compositor::Lut;
// Writes a whole BGRA frame of the target's size into an effect texture from
// any thread; false when it was not written.
using FxWriter = std::function<bool(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height)>;

// A scene item's picture: new pixels, or none to keep the one held.
using GpuScenePicture = gpu_compositor::ScenePicture;

class GpuCompositor {
 public:
  virtual ~GpuCompositor() = default;

  virtual void set_frame_settings(const GpuFrameSettings& settings) = 0;
  // The picture behind a keyed camera; none clears it.
  virtual std::expected<void, std::string> set_backdrop(std::optional<BgraView> picture) = 0;
  virtual void set_overlay(std::span<const std::uint8_t> rgba) = 0;
  // The person mask of this frame (one byte a texel, in the camera picture's
  // own orientation); none removes it and no cut-out is drawn.
  virtual void set_mask(const std::optional<PersonMask>& mask) = 0;

  // The room effects; each lasts until its next call.
  virtual void set_lut(const std::optional<Lut>& lut) = 0;
  virtual void set_grade(const Grade& grade) = 0;
  virtual std::expected<void, std::string> set_sprite(const std::optional<BgraView>& picture) = 0;
  virtual void place_sprite(const std::optional<gpu_compositor::Transform>& placement, float alpha) = 0;
  virtual void set_lines(std::span<const Line> lines) = 0;
  // Effect clip slot 0 or 1; none empties it.
  virtual std::expected<void, std::string> fx_clip(std::size_t slot, const std::optional<FxClipFrame>& clip) = 0;
  virtual void place_fx(std::size_t slot, const std::optional<gpu_compositor::Transform>& placement, float alpha) = 0;
  virtual std::expected<void, std::string> set_fill(const Fill& fill) = 0;
  // The writer of effect slot 0 or 1, or 2 for the fill; nothing while it holds no picture.
  virtual std::optional<FxWriter> fx_target(std::size_t slot) = 0;
  // Keeps only the first `count` scene layers (0 ends an empty scene pass).
  virtual void scene_end(std::size_t count) = 0;

  // Scene layer `index` (slots up to it are made, hidden): drawn opaque, with
  // the picture's straight alpha, or green-keyed when a key is given.
  virtual std::expected<void, std::string> scene_layer_keyed(std::size_t index, const GpuScenePicture& picture,
                                                             bool straight_alpha,
                                                             const std::optional<look::KeyParams>& key,
                                                             const gpu_compositor::Transform& place) = 0;
  std::expected<void, std::string> scene_layer(std::size_t index, const GpuScenePicture& picture, bool straight_alpha,
                                               const gpu_compositor::Transform& place) {
    return scene_layer_keyed(index, picture, straight_alpha, std::nullopt, place);
  }
  // Redraws a held picture at `alpha` (0..1), unkeyed.
  virtual void scene_fade(std::size_t index, bool straight_alpha, const gpu_compositor::Transform& place,
                          float alpha) = 0;
  virtual void scene_hide(std::size_t index) = 0;
  // One byte per scene layer, non-zero for one drawn behind the person.
  virtual void scene_backs(std::span<const std::uint8_t> backs) = 0;
  // The frame's placed pictures over the scene's front and under the
  // overlay, in order; they last until the next call.
  virtual std::expected<void, std::string> set_pictures(std::span<const PlacedPicture> pictures) = 0;

  // Composes the frame and reads it back into `nv12` and, when given, the
  // 270 x 480 RGBA `preview` (nothing is read back with `surface_only`).
  virtual std::expected<void, std::string> compose(const BgraView& camera, const gpu_compositor::Transform& place,
                                                   std::optional<GpuClip> clip, std::vector<std::uint8_t>& nv12,
                                                   std::vector<std::uint8_t>* preview) = 0;
  // The same with the camera taken from a phone picture on the GPU.
  virtual std::expected<void, std::string> compose_shared(const gpu_compositor::PhoneFrame& camera,
                                                          const gpu_compositor::Transform& place,
                                                          std::optional<GpuClip> clip, std::vector<std::uint8_t>& nv12,
                                                          std::vector<std::uint8_t>* preview) = 0;

  // The stinger: the frame size of its slots (a new size drops every frame),
  // a frame written into a slot, and the slot shown over the finished frame.
  virtual void stinger_size(std::uint32_t width, std::uint32_t height) = 0;
  virtual bool stinger_write(std::size_t slot, std::span<const std::uint8_t> rgba) = 0;
  virtual void stinger_show(bool showing, std::size_t slot) = 0;

  // A phone picture read back in full as tightly packed BGRA.
  virtual std::expected<void, std::string> read_shared(const gpu_compositor::PhoneFrame& picture,
                                                       std::vector<std::uint8_t>& out) = 0;
  // Probes: a small read-back of a picture, started now and taken on a later
  // frame (as BGRA with its size); `keep_probes` drops every other key.
  virtual std::expected<void, std::string> probe_start(std::uint32_t key, const gpu_compositor::SourcePicture& source,
                                                       std::uint32_t longest_side) = 0;
  virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_take(std::uint32_t key,
                                                                             std::vector<std::uint8_t>& out) = 0;
  virtual void keep_probes(std::span<const std::uint32_t> keys) = 0;
  // Up to eight sources drawn as RGBA tiles of one strip, in one pass.
  virtual std::expected<void, std::string> thumbs(gpu_compositor::ThumbSize size,
                                                  std::span<const gpu_compositor::Thumb> sources,
                                                  std::vector<std::vector<std::uint8_t>>& out) = 0;
  virtual void drop_thumbs(gpu_compositor::ThumbSize size) = 0;

  // Draws the last composed frame into a surface the sink lent; returns once
  // the surface holds it.
  virtual std::expected<void, std::string> present(vcam_core::SurfaceHandle surface) = 0;
  // The NV12 bytes of the last composed frame (one drawn for a surface only too).
  virtual std::expected<void, std::string> read_back_last(std::vector<std::uint8_t>& nv12) = 0;
};

using MakeGpuCompositor = std::function<std::expected<std::unique_ptr<GpuCompositor>, std::string>()>;

}  // namespace player::compose
