#include "player/compose/camera_effects.hpp"

#include "player/blur/blur.hpp"
#include "player/look/orientation.hpp"

namespace player::compose {
namespace {

// The frame's width and height as the camera is turned.
std::array<double, 2> turned_size(const vcam_core::DecodedFrame& frame, const look::Look& look) {
  const double w = frame.width, h = frame.height;
  if (look::turns_sideways(look.orientation())) return {h, w};
  return {w, h};
}

// The highest-ranked face, ties going to the later one.
const vision::face::Face* best_face(const std::vector<vision::face::Face>& faces) {
  const vision::face::Face* best = nullptr;
  for (const auto& f : faces)
    if (!best || f.confidence >= best->confidence) best = &f;
  return best;
}

// The on-air framing mode that asks for the body to be tracked.
constexpr std::uint8_t kBodyFraming = 2;

}  // namespace

std::uint64_t view_key(const look::Look& look, bool scene_shown, std::uint32_t lane) {
  return std::uint64_t{look.rotation} | std::uint64_t{look.flip_h} << 16 | std::uint64_t{look.flip_v} << 17 |
         std::uint64_t{scene_shown} << 18 | std::uint64_t{lane} << 32;
}

CameraEffects::CameraEffects(VisionSetUp set_up, ShowFraming show, BodyLink body)
    : show_(std::move(show)),
      body_(std::move(body)),
      follower_(vision::follow::kLiveInterval, std::move(set_up.face), set_up.threads),
      cutter_(set_up.cut(), set_up.threads),
      poser_(set_up.pose(), set_up.threads) {}

void CameraEffects::choose_follow(const std::optional<vision::follow::Follow>& host) {
  const vision::follow::Follow chosen = host.value_or(own_follow_).clamped();
  if (given_follow_ == chosen) return;
  given_follow_ = chosen;
  follower_.set_follow(chosen);
  if (!chosen.on) follower_.reset();
}

std::optional<look::Window> CameraEffects::show_window(const vcam_core::DecodedFrame& camera, const look::Look& look,
                                                       Instant now) {
  const auto [w, h] = turned_size(camera, look);
  if (auto faces = follower_.detect(camera, look, now)) {
    // A new list: its best face, or none. Between lists the last face holds.
    face_.reset();
    if (const vision::face::Face* f = best_face(*faces)) face_ = FaceBox{f->x * w, f->y * h, f->w * w, f->h * h};
  }
  Sight seen{face_, {}};
  if (poser_.on() || poser_.has_worker()) {
    // The wrists frame too while they are seen; pose points are fractions of the upright picture.
    for (const vision::pose::Joint wrist : {vision::pose::wrist_l, vision::pose::wrist_r})
      if (const vision::pose::Point& p = poser_.pose().points[wrist]; p.strength > 0) seen.points.push_back({p.x * w, p.y * h});
  }
  const auto crop = show_.step(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), seen);
  if (!crop || w <= 0 || h <= 0) return std::nullopt;
  return look::Window{crop->x / w, crop->y / h, crop->w / w, crop->h / h};
}

bool CameraEffects::wants_whole_picture(bool scene_shown) const {
  return follower_.follow().on || blur_ >= 1 || (!scene_shown && show_.mode());
}

const vcam_core::DecodedFrame& CameraEffects::run(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer,
                                                  bool scene_shown, Instant now) {
  const look::Look& look = layer.look();
  std::optional<look::Window> window;
  framing_mode_ = scene_shown ? std::nullopt : show_.mode();
  if (framing_mode_) window = show_window(camera, look, now);
  // With follow off the window stays where it was; new settings clear it with the look.
  if (!window && follower_.follow().on) window = follower_.step(camera, look, now);
  // Storing a window drops the layer's cached transform: only a changed one is stored.
  if (window && layer.follow_window() != window) layer.set_follow_window(window);
  return blurred(camera);
}

const vcam_core::DecodedFrame& CameraEffects::blurred(const vcam_core::DecodedFrame& camera) {
  if (blur_ < 1) return camera;
  blur_copy_.data.assign(camera.data.begin(), camera.data.end());
  blur_copy_.pts = camera.pts;
  blur_copy_.width = camera.width;
  blur_copy_.height = camera.height;
  blur_copy_.lane = camera.lane;
  blur_copy_.format = camera.format;
  blur::blur_whole(blur_copy_, blur_, blur_scratch_);
  return blur_copy_;
}

std::optional<vision::person::Mask> CameraEffects::cut(const vcam_core::DecodedFrame* frame, const look::Look& look,
                                               Instant now) {
  if (!cutter_.on() && !cutter_.has_worker()) return std::nullopt;
  return cutter_.step(frame, look, now);
}

void CameraEffects::track(const vcam_core::DecodedFrame* frame, const look::Look& look, bool shown,
                          bool pack_follows, std::uint64_t view, Instant now) {
  poser_.set_on(shown && (pack_follows || framing_mode_ == kBodyFraming || body_.wanted()));
  if (!poser_.on() && !poser_.has_worker()) return;
  poser_.step(frame, look, now);
  if (const auto time = poser_.result_time())
    body_.feed(Hands{poser_.pose().wrist_speeds, *time, view, poser_.shoulder_width().value_or(vision::pose::kDefaultShoulderWidth)});
}

}  // namespace player::compose
