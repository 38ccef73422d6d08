// The camera source: the background treatment, the camera stages, the stage
// and screen pictures behind a keyed camera, and the camera layer itself.
#include <array>

#include "base/log.hpp"
#include "player/compose/shown.hpp"
#include "player/frame/card.hpp"
#include "studio_sources.hpp"

namespace player::compose {
namespace {

// The camera layer when it is not shown: one opaque black pixel over the frame.
constexpr std::array<std::uint8_t, 4> kBlackPixel{0, 0, 0, 255};

}  // namespace

CameraSource::CameraSource(Set set, std::shared_ptr<PhoneLanes> phones)
    : phones_(std::move(phones)),
      start_screen_(std::move(set.start_screen)),
      shown_(std::move(set.shown)),
      effects_(std::move(set.vision), std::move(set.show), std::move(set.body)) {}

void CameraSource::update(const Settings& settings) {
  if (auto* look = settings.as<CameraLook>()) layer_.set(look->look);
  if (auto* follow = settings.as<CameraFollow>()) effects_.set_follow(follow->follow);
}

CameraSource::Treatment CameraSource::treatment(const vcam_core::DecodedFrame* camera, const SceneShow* scene) const {
  Treatment t;
  const look::Green& green = layer_.look().green;
  if (scene) {
    const HostBackground bg = scene->host_background();
    t.layer_shown = bg != HostBackground::NoHost;
    if (camera && t.layer_shown && bg != HostBackground::Room) {
      t.kind = bg == HostBackground::Cutout ? Treatment::Kind::Cutout : Treatment::Kind::ColourKey;
      t.stage_wanted = true;
    }
    return t;
  }
  if (camera && green.on) {
    t.kind = green.cutout ? Treatment::Kind::Cutout : Treatment::Kind::ColourKey;
    t.stage_wanted = green.stage;
    if (!t.stage_wanted) t.screen = green.screen;
  }
  return t;
}

void CameraSource::run_stages(const Frame& frame) {
  const SceneShow* scene = frame.settled.scene;
  GpuCompositor* gpu = frame.gpu;
  const vcam_core::DecodedFrame* camera = frame.camera;
  effects_.choose_follow(scene ? scene->host_follow() : std::nullopt);
  effects_.set_blur(frame.clip_shares.blur);
  effects_.set_cutout(t_.kind == Treatment::Kind::Cutout || (frame.clip_shares.cut_out && frame.clip));
  const bool had_mask = mask_.has_value();
  mask_.reset();
  // A phone picture held only in its lane: on the processor path the phone
  // source's copy of it goes through the stages and the layer; on the GPU it
  // is read back in full when the stages need the whole picture, else probed
  // small for the cut-out and tracking.
  const vcam_core::DecodedFrame* small = nullptr;
  if (camera && t_.layer_shown && camera->data.empty() && !gpu) {
    if (frame.settled.lane_copy) camera = frame.settled.lane_copy;
  } else if (camera && t_.layer_shown && camera->data.empty()) {
    const bool whole = effects_.wants_whole_picture(scene != nullptr) ||
                       (scene && scene->camera_from_processor(frame.named_cameras));
    if (whole) {
      if (read_source(*gpu, phones_.get(), *camera, phone_frame_)) camera = &phone_frame_;
    } else if (effects_.cut_or_track() || had_mask) {
      if (probe_with(*gpu, phones_.get(), camera->lane, camera->lane | kStageProbeBit, true, kStageProbeSize,
                     stage_probe_))
        small = &stage_probe_.frame;
    }
  }
  const bool stages = camera && t_.layer_shown && !camera->data.empty();
  if (stages) camera = &effects_.run(*camera, layer_, scene != nullptr, frame.now);
  // The cut-out and tracking work on the probe while the output is drawn from the texture.
  const vcam_core::DecodedFrame* pixels = stages ? camera : small;
  const look::Look& look = layer_.look();
  auto mask = effects_.cut(pixels, look, frame.now);
  if (pixels) mask_ = std::move(mask);
  const std::uint32_t lane = camera ? camera->lane : 0;
  const ClipShares& shares = frame.clip_shares;
  const bool pack_follows = shares.pack && follows_body(*shares.pack);
  effects_.track(pixels, look, pixels != nullptr, pack_follows, view_key(look, scene != nullptr, lane), frame.now);
  camera_ = camera;
}

void CameraSource::settle(Settled& settled) const {
  settled.camera = camera_;
  settled.camera_shown = t_.layer_shown;
  // While following, the follow window (or the crop until one is set).
  if (effects_.follower().follow().on) settled.scene_window = layer_.window();
  settled.look = &layer_.look();
  settled.mask = mask_ ? &*mask_ : nullptr;
  const vision::pose::Poser& poser = effects_.poser();
  settled.pose = poser.on() || poser.has_worker() ? &poser.pose() : nullptr;
}

// The stage picture cannot be served here: every frame that wants it says so
// and goes on with an empty backdrop.
std::expected<void, std::string> CameraSource::follow_stage_picture(GpuCompositor* gpu) {
  if (!t_.stage_wanted) return {};
  base::log_error("stage picture unavailable: stage picture needs Windows");
  layer_.cpu.backdrop.clear();
  if (gpu) return gpu->set_backdrop(std::nullopt);
  return {};
}

std::expected<void, std::string> CameraSource::follow_screen(GpuCompositor* gpu) {
  if (t_.screen != screen_display_) {
    screen_feed_.reset();
    if (t_.screen && start_screen_) screen_feed_ = start_screen_(*t_.screen);
    screen_display_ = t_.screen;
    screen_seq_.reset();
    layer_.cpu.backdrop.clear();
    if (gpu)
      if (auto cleared = gpu->set_backdrop(std::nullopt); !cleared) return cleared;
  }
  if (screen_feed_) {
    ScreenFrames& frames = screen_feed_->frames();
    screen_lock_ = std::unique_lock(frames.mutex);
    screen_frames_ = &frames;
    new_screen_ = frames.seq != 0 && frames.bgra.size() == frame::kBgraBytes && screen_seq_ != frames.seq;
  }
  return {};
}

std::expected<void, std::string> CameraSource::tick(Frame& frame) {
  t_ = treatment(frame.camera, frame.settled.scene);
  run_stages(frame);
  settle(frame.settled);
  if (camera_)
    shown_->set(Shown{layer_.window(), camera_->width, camera_->height, layer_.look()});
  else
    shown_->set(std::nullopt);
  if (auto ok = follow_stage_picture(frame.gpu); !ok) return ok;
  return follow_screen(frame.gpu);
}

std::expected<void, std::string> CameraSource::draw_gpu(GpuLayers& target) {
  // Placed by the identity unless it is the camera frame: the full frame, no turn, no crop.
  GpuLayer layer{BgraView{kBlackPixel, 1, 1}, gpu_compositor::Transform{}};
  if (t_.layer_shown && camera_) {
    // A phone picture held only in its lane is drawn straight from the lane's surface.
    if (camera_->data.empty())
      layer.picture = LanePicture{phones_.get(), camera_->lane};
    else
      layer.picture = view_of(*camera_);
    layer.place = layer_.transform();
  } else if (t_.layer_shown) {
    layer.picture = view_of(frame::standby_card());
  }
  target.add(layer);
  target.settings.cutout = t_.kind == Treatment::Kind::Cutout;
  if (t_.kind == Treatment::Kind::ColourKey) target.settings.camera_key = layer_.look().green.params();

  if (new_screen_) {
    auto set = target.gpu.set_backdrop(
        BgraView{screen_frames_->bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height});
    if (!set) return set;
    screen_seq_ = screen_frames_->seq;
  }
  // The mask is in the camera picture's own orientation, as the layer samples it.
  if (mask_)
    target.gpu.set_mask(PersonMask{mask_->alpha, mask_->size.width, mask_->size.height, mask_->strength});
  else
    target.gpu.set_mask(std::nullopt);
  return {};
}

std::expected<void, std::string> CameraSource::draw_cpu(CpuLayers& target) {
  if (new_screen_) {
    layer_.cpu.backdrop = screen_frames_->bgra;
    screen_seq_ = screen_frames_->seq;
  }
  end_frame();
  // A lane without a picture, or a phone picture left on the GPU by a failed
  // GPU frame, has no pixels here: the standby card stands in.
  frame::add_camera(target.layers, pixels_of(camera_), t_.layer_shown,
                    target.camera_layer ? *target.camera_layer : layer_);
  return {};
}

void CameraSource::end_frame() {
  if (screen_lock_.owns_lock()) screen_lock_.unlock();
  screen_frames_ = nullptr;
  new_screen_ = false;
}

}  // namespace player::compose
