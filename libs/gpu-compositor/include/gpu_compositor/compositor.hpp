#pragma once
// The GPU compositor: draws the 1080 x 1920 output from its layers (camera,
// clip, backdrop, scene pictures, the owner's placed pictures, overlay) in the
// stages of its frame plan, and hands it out either as NV12 bytes read back
// through a pair of buffers, or drawn into a sink's surface.
// Everything runs on the thread that owns it; every failure comes back as an
// error and leaves it usable.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu_compositor/effects.hpp"
#include "gpu_compositor/frames.hpp"
#include "gpu_compositor/plan.hpp"
#include "gpu_compositor/surface.hpp"
#include "gpu_compositor/transform.hpp"
#include "gpu_compositor/uniforms.hpp"
#include "vcam_core/frame.hpp"

namespace gpu_compositor {

inline constexpr std::uint32_t kOutW = vcam_core::kOutputSize.width, kOutH = vcam_core::kOutputSize.height;
// One read-back buffer: luma, chroma and preview rows, each 1,280 bytes apart.
inline constexpr std::uint32_t kReadbackPitch = 1280;
inline constexpr std::uint64_t kChromaOffset = 2'457'600;
inline constexpr std::uint64_t kPreviewOffset = 3'686'400;
inline constexpr std::uint64_t kReadbackBytes = 4'300'800;
inline constexpr std::uint32_t kPreviewW = 270, kPreviewH = 480;
inline constexpr std::size_t kNv12Bytes = std::size_t{kOutW} * kOutH * 3 / 2;
inline constexpr std::size_t kPreviewBytes = std::size_t{kPreviewW} * kPreviewH * 4;
inline constexpr std::size_t kOverlayBytes = std::size_t{kOutW} * kOutH * 4;
inline constexpr std::size_t kPresentCacheSize = 8;
inline constexpr std::size_t kCutCacheSize = 6;
inline constexpr std::size_t kStingerSlots = 14;
inline constexpr std::size_t kMaxThumbs = 8;
// How long a frame's GPU work may take before the call gives up, as a live
// camera must.
inline constexpr std::chrono::milliseconds kGpuWait{2000};

// A texture with its default view.
struct Target {
  gpu::Texture texture;
  gpu::TextureView view;
};

// A picture the frame draws, bound with its uniform.
struct Layer {
  std::uint32_t width = 0, height = 0;
  gpu::Texture texture;
  gpu::TextureView view;
  gpu::BindGroup group;  // "layer": view, sampler "linear", uniform
};

// What the owner sets before each frame.
struct Settings {
  std::optional<KeyParams> camera_key;  // the camera is drawn with key mode 1
  bool edge_refine = true;
  bool surface_only = false;  // presented into a surface: no read-back
  bool clip_green = true;     // the clip is keyed with the default key
  bool clip_unchanged = false;
  bool clip_light_on_black = false;
  bool cut_without_clip = false;
  bool clip_under_person = true;
};

// Plain diagnostic counts for the owner.
struct Counters {
  std::uint64_t clip_uploads = 0;
  std::uint64_t scene_uploads = 0;
  double scene_upload_ms = 0;
  std::uint64_t frames_read_out = 0;
  std::uint64_t frames_taken = 0;
  double last_wait_ms = 0;  // of the last taken read-back
  double last_copy_ms = 0;
  std::uint64_t mask_writes = 0;  // person mask texture writes
};

// A probe's picture size and the distance of its rows in the read-back buffer.
struct ProbeSize {
  std::uint32_t width = 0, height = 0, pitch = 0;
  bool operator==(const ProbeSize&) const = default;
};
// The size of a probe whose longest side is `longest` (halves rounded away
// from zero, each side at least 1; rows 256-byte aligned).
ProbeSize probe_size(std::uint32_t width, std::uint32_t height, std::uint32_t longest);

struct ThumbGeometry {
  std::uint32_t tile_width, tile_height, pitch;
};
// Small tiles are 90 x 160 (strip rows 3,072 bytes apart), large ones 270 x 480 (8,704).
ThumbGeometry thumb_geometry(ThumbSize size);

// Whether a Vulkan driver that draws on the processor (Mesa's lavapipe) may
// serve: there it is many times slower than composing on the processor
// directly, so the studio refuses it unless asked; tests take it.
enum class SoftwareRenderer { allowed, refused };

class Compositor {
 public:
  // Opens the device and makes every object the compositor draws with.
  // Errors: "no GPU adapter: {}", "GPU device: {}", or the object that could
  // not be made.
  // `instance` sets the validation layer (tests turn it on); the first
  // compositor's instance serves every later one of the process. With the
  // software renderer refused, an adapter of the CPU type gives "no GPU
  // adapter: only the software renderer {name}".
  static std::expected<std::unique_ptr<Compositor>, std::string> create(
      const gpu::InstanceDescriptor& instance = {}, SoftwareRenderer software = SoftwareRenderer::allowed);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  Settings settings;
  Counters counters;
  // The longest wait for the GPU: tests that share a loaded software GPU allow more.
  std::chrono::milliseconds gpu_wait = kGpuWait;

  // ---- layers and frames ----
  // Puts a BGRA frame into layer slot 0 (camera), 1 (clip) or 2 (backdrop).
  std::expected<void, std::string> upload(std::size_t slot, const BgraFrame& frame,
                                          const std::optional<KeyParams>& key, const Transform& place, float alpha);
  // Composes with `camera` as the camera layer; the NV12 result (of the
  // previous frame in steady running) goes to `out`, the 270 x 480 RGBA
  // preview to `preview` when given. Nothing is read back with `surface_only`.
  std::expected<void, std::string> compose(const BgraFrame& camera, const Transform& place,
                                           const std::optional<ClipFrame>& clip, std::vector<std::uint8_t>& out,
                                           std::vector<std::uint8_t>* preview);
  // The same with the camera taken from a phone surface.
  std::expected<void, std::string> compose_shared(const PhoneFrame& camera, const Transform& place,
                                                  const std::optional<ClipFrame>& clip,
                                                  std::vector<std::uint8_t>& out, std::vector<std::uint8_t>* preview);

  // ---- overlay, backdrop and scene pictures ----
  // Exactly 1080 x 1920 premultiplied RGBA sets the overlay; anything else drops it.
  void set_overlay(std::span<const std::uint8_t> rgba);
  std::expected<void, std::string> set_backdrop(const std::optional<BgraFrame>& frame);
  std::expected<void, std::string> scene_layer(std::size_t index, const ScenePicture& picture, bool straight_alpha,
                                               const Transform& place);
  std::expected<void, std::string> scene_layer_keyed(std::size_t index, const ScenePicture& picture,
                                                     bool straight_alpha, const std::optional<KeyParams>& key,
                                                     const Transform& place);
  void scene_fade(std::size_t index, bool straight_alpha, const Transform& place, float alpha);
  void scene_hide(std::size_t index);
  void scene_end(std::size_t count);
  void scene_backs(std::span<const std::uint8_t> backs);
  // Pictures placed by their own transforms, drawn in order over the scene's
  // front and under the overlay, unkeyed; they last until the next call.
  // A picture that cannot be drawn fails the call and leaves no picture.
  std::expected<void, std::string> set_pictures(std::span<const PlacedPicture> pictures);
  std::size_t picture_count() const { return pictures_shown_; }

  // ---- room effects and the person cut-out (each lasts until its next call) ----
  // Invalid or missing texels install the identity cube of edge 2; call
  // `set_grade` after it, as a new cube starts without grade values.
  void set_lut(const std::optional<Lut>& lut);
  void set_grade(const Grade& grade);
  // A mask of no size or the wrong byte count removes it; the texture is
  // written only when the bytes change.
  void set_mask(const std::optional<PersonMask>& mask);
  std::expected<void, std::string> set_fill(const Fill& fill);
  // At most the first kMaxLines are drawn.
  void set_lines(std::span<const Line> lines);
  // Slot 0 or 1; no clip empties the slot, no frame keeps the texture's picture.
  std::expected<void, std::string> fx_clip(std::size_t slot, const std::optional<FxClipFrame>& clip);
  // A placed clip of alpha 0 is not drawn; no placement draws it over the whole output.
  void place_fx(std::size_t slot, const std::optional<Transform>& placement, float alpha);
  // Slots 0 and 1 write the effect clips, kFillTarget the fill picture; nothing
  // while that slot holds no layer.
  std::optional<FxTarget> fx_target(std::size_t slot) const;
  // The sprite carries straight alpha; it is drawn only once placed with alpha above 0.
  std::expected<void, std::string> set_sprite(const std::optional<BgraFrame>& picture);
  void place_sprite(const std::optional<Transform>& placement, float alpha);
  // The "cutout" group of a layer texture with the current mask and `cut`
  // (kept for up to six pairs). Only while a mask is set.
  std::expected<gpu::BindGroup, std::string> cut_group(const gpu::Texture& layer, const gpu::Buffer& cut);

  bool has_mask() const { return mask_.has_value(); }
  std::size_t cut_cache_size() const { return cut_cache_.size(); }
  std::size_t line_count() const { return line_count_; }
  std::optional<std::uint32_t> lut_edge() const;
  // The whole-frame grade target, kept once made.
  bool has_grade_target() const { return grade_target_.has_value(); }
  bool has_fill() const { return fill_.has_value(); }
  bool has_aura() const { return aura_cut_.has_value(); }
  bool sprite_placed() const { return sprite_placed_; }
  // The layer an effect clip slot holds, if any.
  const Layer* fx_layer(std::size_t slot) const;

  // ---- side jobs: probes, thumbnail strips and stinger frames ----
  // Starts a small read-back of `source`; does nothing while the key's last
  // one is still in flight. Errors: "frame size {}x{} out of range", "short
  // BGRA frame", "empty phone frame", or a wrap failure.
  std::expected<void, std::string> probe_start(std::uint32_t key, const SourcePicture& source,
                                               std::uint32_t longest_side);
  // The probe's picture as tightly packed BGRA once its read-back arrived,
  // with its width and height; nothing (and `out` untouched) otherwise.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_take(std::uint32_t key,
                                                                     std::vector<std::uint8_t>& out);
  // Drops every probe whose key is not listed.
  void keep_probes(std::span<const std::uint32_t> keys);
  std::size_t probe_count() const { return probes_.size(); }

  // Draws up to kMaxThumbs sources, each covering its tile of the strip, in
  // one pass and one blocking read-back; `out` gets one RGBA picture per
  // drawn source.
  std::expected<void, std::string> thumbs(ThumbSize size, std::span<const Thumb> sources,
                                          std::vector<std::vector<std::uint8_t>>& out);
  void drop_thumbs(ThumbSize size);
  bool has_thumbs(ThumbSize size) const { return thumbs_[static_cast<std::size_t>(size)].has_value(); }

  // The stinger: kStingerSlots premultiplied RGBA frames of the stinger size
  // (1080 x 1920 at first); the shown one is drawn last, above the overlay
  // and outside any grade. A new size drops every frame and stops showing.
  void stinger_size(std::uint32_t width, std::uint32_t height);
  // False for a slot above 13 or a byte count other than width x height x 4.
  bool stinger_write(std::size_t index, std::span<const std::uint8_t> rgba);
  // Shows only for a slot below 14.
  void stinger_show(bool showing, std::size_t index);
  void stinger_free();
  bool stinger_showing() const { return stinger_showing_; }

  // ---- leaving the GPU ----
  // Draws the composed output into a sink surface; returns once the GPU is done.
  std::expected<void, std::string> present(camcore::SharedSurface* surface);
  // The NV12 bytes of the newest composed output.
  std::expected<void, std::string> read_back_last(std::vector<std::uint8_t>& out);
  std::expected<void, std::string> latest(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>* preview);
  // A phone picture as tightly packed BGRA.
  std::expected<void, std::string> read_shared(const PhoneFrame& frame, std::vector<std::uint8_t>& out);
  // Maps a whole buffer for reading, waiting at most `gpu_wait`; the caller unmaps.
  std::expected<void, std::string> read_back(const gpu::Buffer& buffer) const;

  const gpu::Device& device() const { return device_; }
  // The layer slot 0 (camera), 1 (clip) or 2 (backdrop) holds, if any.
  const Layer* slot_layer(std::size_t slot) const { return slots_.at(slot) ? &*slots_[slot] : nullptr; }
  bool has_overlay() const { return overlay_.has_value(); }
  // How many sink surfaces are held ready to be drawn into.
  std::size_t present_cache_size() const { return present_cache_.size(); }
  // Whether a read-back is in flight.
  bool read_back_pending() const { return pending_.has_value(); }

  // A new target of the given size and format (copy source, binding, render attachment).
  static std::expected<Target, std::string> target(const gpu::Device& device, std::uint32_t width,
                                                   std::uint32_t height, gpu::TextureFormat format);

 // The GPU objects made once; defined inside the library.
  struct Objects;

 private:
  struct SceneSlot {
    gpu::Buffer params;  // "scene params"
    std::optional<Layer> layer;
    std::uint64_t version = 0;
    bool shown = false;
  };
  // A read-back in flight: the outcome of mapping arrives in `outcome`.
  struct Pending {
    struct Outcome {
      bool arrived = false;
      gpu::MapAsyncStatus status = gpu::MapAsyncStatus::Error;
      std::string message;
    };
    std::shared_ptr<Outcome> outcome;
    int buffer = 0;
    gpu::SubmissionIndex submission = 0;
  };
  // Kept while the pictures read keep their size; pixels are copied in at each read.
  struct PhoneReadback {
    gpu::Texture texture;
    gpu::Buffer buffer;  // "phone readback"
    std::uint32_t width = 0, height = 0;
  };

  // A probe: a target of its size, read back through "probe readback".
  struct Probe {
    std::uint32_t key = 0;
    ProbeSize size;
    Target target;
    gpu::Buffer params;    // "probe params"
    gpu::Buffer readback;  // "probe readback"
    std::optional<Layer> source;
    std::optional<std::uint64_t> phone;  // identity of the phone surface `source` wraps
    std::shared_ptr<Pending::Outcome> pending;
  };
  struct Tile {
    gpu::Buffer params;  // "thumb params"
    std::optional<Layer> source;
    std::optional<std::uint64_t> phone;
  };
  struct Thumbs {
    Target strip;
    gpu::Buffer readback;  // "thumbs readback"
    std::vector<Tile> tiles;
  };

  explicit Compositor(std::unique_ptr<Objects> objects);
  // Makes `layer` show `picture` through `uniform`: a BGRA frame is written
  // (the layer remade when its size differs or it held a phone surface), a
  // phone surface wrapped unless `phone` names it already, then copied in.
  std::expected<void, std::string> source_layer(const SourcePicture& picture, std::optional<Layer>& layer,
                                                std::optional<std::uint64_t>& phone, const gpu::Buffer& uniform);
  std::expected<Probe, std::string> new_probe(std::uint32_t key, const ProbeSize& size);
  std::expected<Thumbs, std::string> new_thumbs(ThumbSize size);
  std::expected<Layer, std::string> layer(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format,
                                          const gpu::Buffer& uniform);
  std::expected<Layer, std::string> layer_of(const gpu::Texture& texture, const gpu::Buffer& uniform);
  void write_uniform(const gpu::Buffer& buffer, const LayerUniform& uniform);
  std::expected<void, std::string> write_pixels(const Layer& layer, const BgraFrame& frame);
  std::expected<void, std::string> finish(const std::optional<ClipFrame>& clip, std::vector<std::uint8_t>& out,
                                          std::vector<std::uint8_t>* preview);
  std::expected<void, std::string> upload_clip(const ClipFrame& clip);
  PlanInputs plan_inputs(bool clip) const;
  std::expected<void, std::string> draw_plan(gpu::CommandEncoder& encoder, const FramePlan& plan);

  std::expected<void, std::string> read_out(gpu::CommandEncoder& encoder, std::vector<std::uint8_t>& out,
                                            std::vector<std::uint8_t>* preview);
  void copy_out(gpu::CommandEncoder& encoder, int buffer);
  std::expected<Pending, std::string> submit_mapped(gpu::CommandEncoder& encoder, int buffer);
  std::expected<void, std::string> take(const Pending& pending, std::vector<std::uint8_t>& out,
                                        std::vector<std::uint8_t>* preview);
  void cancel_pending();

  std::expected<Layer, std::string> effect_layer(const BgraFrame& frame, gpu::Buffer& params, const char* label);
  void write_fx_uniform(std::size_t slot);
  void write_cover_scale();
  // The draws of effect entries: their group 0, or an error naming what is missing.
  std::expected<gpu::BindGroup, std::string> effect_group(const PlanEntry& entry);

  gpu::Device device_;
  gpu::Queue queue_;
  std::unique_ptr<Objects> o_;

  std::array<std::optional<Layer>, 3> slots_;  // camera, clip, backdrop
  bool slot0_phone_ = false;                   // slot 0 holds a phone picture's texture
  std::optional<Layer> overlay_;
  std::vector<SceneSlot> scenes_;
  std::vector<std::uint8_t> scene_backs_;
  struct PictureSlot {
    gpu::Buffer params;  // "picture params"
    std::optional<Layer> layer;
  };
  std::vector<PictureSlot> pictures_;  // the first pictures_shown_ are drawn
  std::size_t pictures_shown_ = 0;

  std::optional<Pending> pending_;
  std::vector<surface::Target> present_cache_;  // at most kPresentCacheSize
  std::optional<PhoneReadback> phone_readback_;

  struct GradeGpu {
    gpu::Texture lut;
    gpu::Buffer buffer;  // "grade"
    gpu::BindGroup group;
    std::uint32_t edge = 0;
  };
  std::optional<GradeGpu> grade_gpu_;
  Grade grade_;
  std::optional<Target> grade_target_;
  gpu::BindGroup grade_target_group_;

  struct MaskGpu {
    gpu::Texture texture;
    gpu::TextureView view;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> written;  // the bytes last written into the texture
  };
  std::optional<MaskGpu> mask_;
  float cut_strength_ = 0;

  std::optional<Layer> fill_;
  gpu::Buffer fill_params_;
  std::optional<gpu::Buffer> fill_cut_, aura_cut_;
  float fill_strength_ = 0;

  std::optional<gpu::Buffer> lines_buffer_;
  gpu::BindGroup lines_group_;
  std::size_t line_count_ = 0;

  struct FxSlot {
    std::optional<Layer> layer;
    gpu::Buffer params;  // "fx clip params"
    FxClip clip;
    std::optional<Transform> place;
    float placed_alpha = 1;
  };
  std::array<FxSlot, kFxClipSlots> fx_;

  std::optional<Layer> sprite_;
  gpu::Buffer sprite_params_;
  bool sprite_placed_ = false;

  struct CutEntry {
    gpu::Texture layer, mask;
    gpu::Buffer cut;
    gpu::BindGroup group;
  };
  std::vector<CutEntry> cut_cache_;  // at most kCutCacheSize

  std::vector<Probe> probes_;
  std::array<std::optional<Thumbs>, 2> thumbs_;
  std::uint32_t stinger_width_ = kOutW, stinger_height_ = kOutH;
  std::array<std::optional<Layer>, kStingerSlots> stinger_;
  bool stinger_showing_ = false;
  std::size_t stinger_index_ = 0;
};

}  // namespace gpu_compositor
