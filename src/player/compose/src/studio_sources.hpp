#pragma once
// The studio's own picture sources, in the order the Composer lists them:
// the scene, the phone lanes, the camera, the room effects, the clip, the
// scene's front, the overlay and the stinger. A source that needs another's state of this frame
// reads it from the frame record's settled part, so it comes after that
// source in the list; the scene, first, reads the camera's only when
// drawing, once every source has ticked.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/compose/camera_effects.hpp"
#include "player/compose/fx_gpu.hpp"
#include "player/compose/overlay_slot.hpp"
#include "player/compose/probes.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/screen_feed.hpp"
#include "player/compose/shown.hpp"
#include "player/compose/source.hpp"
#include "player/compose/studio.hpp"
#include "player/compose/stinger.hpp"
#include "player/compose/tiles.hpp"
#include "vision/person/cutter.hpp"

namespace player::compose {

inline BgraView view_of(const vcam_core::DecodedFrame& f) { return {f.data, f.width, f.height}; }
// A camera frame's pixels: none for a phone picture held only on the GPU.
inline const vcam_core::DecodedFrame* pixels_of(const vcam_core::DecodedFrame* f) {
  return f && !f->data.empty() ? f : nullptr;
}

// The shown scene's widgets, behind and in front of the camera.
class SceneSource final : public Source {
 public:
  void update(const Settings& settings) override {
    if (auto* shown = settings.as<ShownScene>()) scene_ = shown->show;
  }
  SceneShow* scene() const { return scene_.get(); }

  std::expected<void, std::string> tick(Frame& frame) override {
    named_cameras_ = frame.named_cameras;
    frame.settled.scene = scene_.get();
    return {};
  }
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers& target) override;
  void end_frame() override {
    named_cameras_ = {};  // their frames are unlocked after the frame
    front_ = {};
  }
  // This processor frame's picture in front of the camera; empty: none.
  std::span<const std::uint8_t> front() const { return front_; }

 private:
  std::shared_ptr<SceneShow> scene_;
  std::span<const NamedCamera> named_cameras_;  // this frame's
  std::span<const std::uint8_t> front_;
};

// The front part of the scene the scene source drew on the processor, over
// the camera and the clip. On the GPU the scene's layers are the compositor's.
class SceneFrontSource final : public Source {
 public:
  explicit SceneFrontSource(const SceneSource& back) : back_(back) {}
  std::expected<void, std::string> tick(Frame&) override { return {}; }
  std::expected<void, std::string> draw_gpu(GpuLayers&) override { return {}; }
  std::expected<void, std::string> draw_cpu(CpuLayers& target) override;

 private:
  const SceneSource& back_;
};

// The camera layer: the camera frame with its look, or the standby card, or
// opaque black when the scene shows no camera; with its stages (follow and
// show framing, blur, person cut-out, body tracking) and the stage or screen
// picture behind a keyed camera.
class CameraSource final : public Source {
 public:
  struct Set {
    VisionSetUp vision;
    ShowFraming show;
    BodyLink body;
    StartScreenFeed start_screen;
    std::shared_ptr<ShownSlot> shown;
  };
  CameraSource(Set set, std::shared_ptr<PhoneLanes> phones);

  frame::CameraLayer& layer() { return layer_; }
  const frame::CameraLayer& layer() const { return layer_; }
  const CameraEffects& effects() const { return effects_; }

  // The latest frame had a person mask.
  bool has_mask() const { return mask_.has_value(); }

  void update(const Settings& settings) override;
  std::expected<void, std::string> tick(Frame& frame) override;
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers& target) override;
  void end_frame() override;
  void gpu_changed() override { screen_seq_.reset(); }

 private:
  // How the camera's background is treated in this frame.
  struct Treatment {
    enum class Kind { None, Cutout, ColourKey };
    bool layer_shown = true;
    Kind kind = Kind::None;  // set only when a camera frame is given and the layer is shown
    bool stage_wanted = false;
    std::optional<std::uint8_t> screen;  // display captured behind the camera
  };

  Treatment treatment(const vcam_core::DecodedFrame* camera, const SceneShow* scene) const;
  // Runs the stages on a shown camera frame and keeps this frame's person mask.
  void run_stages(const Frame& frame);
  // What this frame's camera leaves for the sources after it.
  void settle(Settled& settled) const;

  std::expected<void, std::string> follow_stage_picture(GpuCompositor* gpu);
  std::expected<void, std::string> follow_screen(GpuCompositor* gpu);

  std::shared_ptr<PhoneLanes> phones_;
  StartScreenFeed start_screen_;
  std::shared_ptr<ShownSlot> shown_;  // never null
  frame::CameraLayer layer_;
  CameraEffects effects_;

  // This frame's.
  Treatment t_;
  const vcam_core::DecodedFrame* camera_ = nullptr;
  std::optional<vision::person::Mask> mask_;

  vcam_core::DecodedFrame phone_frame_;  // a phone picture read back or copied in full
  ProbeFrame stage_probe_;               // the small one the cut-out and tracking work on

  std::unique_ptr<ScreenFeed> screen_feed_;
  std::optional<std::uint8_t> screen_display_;  // the display the feed captures
  std::optional<std::uint64_t> screen_seq_;     // of the last screen frame taken
  // The feed's newest frame, locked from the tick to the end of the frame
  // (on the processor path, only until it is copied).
  std::unique_lock<std::mutex> screen_lock_;
  ScreenFrames* screen_frames_ = nullptr;
  bool new_screen_ = false;  // the feed holds a frame not taken before
};

// The room-effect pack of the clip on air: grades, moves the camera and
// draws its layers on the GPU path; the processor path has no room effects.
class RoomSource final : public Source {
 public:
  RoomSource(PackOpener opener, std::shared_ptr<base::ThreadKeeper> threads);

  const FxGpu& effects() const { return fx_; }

  std::expected<void, std::string> tick(Frame& frame) override;
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers&) override { return {}; }
  void gpu_changed() override { fx_.forget(); }

 private:
  std::shared_ptr<const roomfx::Pack> pack_;  // this frame's, with its play time
  std::uint64_t pack_ms_ = 0;
  FxGpu fx_;
};

// The clip on air with its opacity, keyed green or light on black.
class ClipSource final : public Source {
 public:
  void update(const Settings& settings) override;
  std::expected<void, std::string> tick(Frame& frame) override;
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers& target) override;

 private:
  enum class LightOnBlack : std::uint8_t { Unknown, No, Yes };
  frame::ClipKey key() const;
  // A frame freed and the next one made in its place can share its buffer and
  // size: its time and the clip's number tell them apart.
  struct Identity {
    const std::uint8_t* bytes;
    std::size_t length;
    std::uint32_t width, height;
    std::uint64_t pts;
    std::uint64_t clip;
    bool operator==(const Identity&) const = default;
  };

  // This frame's.
  const vcam_core::DecodedFrame* clip_ = nullptr;
  std::uint8_t alpha_ = 255;
  bool cut_out_ = false;

  LightOnBlack light_ = LightOnBlack::Unknown;
  bool needs_key_ = true;
  std::optional<Identity> last_;  // of the clip frame last uploaded
  std::uint64_t number_ = 0;       // of the clip on air, counted from 1 by `new_clip`
};

// The phone lanes' pictures of a camera frame held only in its lane: on the
// processor the lane's picture is copied for the camera source, after it in
// the list (on the GPU the camera's layer is the lane's surface itself).
class PhoneSource final : public Source {
 public:
  explicit PhoneSource(std::shared_ptr<PhoneLanes> lanes) : lanes_(std::move(lanes)) {}
  PhoneLanes* lanes() const { return lanes_.get(); }

  std::expected<void, std::string> tick(Frame& frame) override;
  std::expected<void, std::string> draw_gpu(GpuLayers&) override { return {}; }
  std::expected<void, std::string> draw_cpu(CpuLayers&) override { return {}; }

 private:
  std::shared_ptr<PhoneLanes> lanes_;
  vcam_core::DecodedFrame copy_;  // the lane's picture copied for the processor
};

// The overlay picture painted by the overlay thread; its slot is locked from
// the tick to the end of the frame.
class OverlaySource final : public Source {
 public:
  explicit OverlaySource(std::shared_ptr<OverlaySlot> slot) : slot_(std::move(slot)) {}
  const std::shared_ptr<OverlaySlot>& slot() const { return slot_; }

  bool shows_alone() const override;
  std::expected<void, std::string> tick(Frame&) override;
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers& target) override;
  void end_frame() override;
  void gpu_changed() override { uploaded_seq_.reset(); }

 private:
  std::shared_ptr<OverlaySlot> slot_;
  std::unique_lock<std::mutex> lock_;
  std::optional<std::uint64_t> uploaded_seq_;
  // The overlay's painted rows, made once per overlay picture for the processor path.
  std::vector<std::uint8_t> rows_;
  std::optional<std::uint64_t> rows_seq_;
};

// The show's stinger, stepped once per composed frame and shown over it.
class StingerSource final : public Source {
 public:
  void update(const Settings& settings) override {
    if (auto* player = settings.as<StingerPlayer>()) step_ = player->step;
  }
  const CpuStinger& cpu() const { return cpu_; }

  std::expected<void, std::string> tick(Frame&) override;
  std::expected<void, std::string> draw_gpu(GpuLayers& target) override;
  std::expected<void, std::string> draw_cpu(CpuLayers&) override { return {}; }
  std::span<const std::uint8_t> cover_cpu() override;

 private:
  StingerStep step_;
  CpuStinger cpu_;
  bool stepped_ = false;  // in this frame, so a GPU failure does not step it twice
};

}  // namespace player::compose
