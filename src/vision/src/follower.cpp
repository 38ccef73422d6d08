#include "vision/follow/follower.hpp"

#include <cmath>
#include <utility>

namespace vision::follow {
namespace {

Size upright_size(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m) {
  const double w = frame.width, h = frame.height;
  return player::look::turns_sideways(m) ? Size{h, w} : Size{w, h};
}

// A new face close to the followed one (position and size within 15 % of its
// height, in pixels) keeps the followed one, so the framing does not twitch.
bool barely_moved(const face::Face& followed, const face::Face& found, Size upright) {
  const double limit = 0.15 * followed.h * upright.height;
  return upright.width * std::abs(followed.x - found.x) < limit &&
         upright.height * std::abs(followed.y - found.y) < limit &&
         upright.height * std::abs(followed.h - found.h) < limit;
}

}  // namespace

Follower::Follower(std::chrono::milliseconds interval, FaceWorker::SetUp detection,
                   std::shared_ptr<base::ThreadKeeper> threads)
    : detection_(std::move(detection)), threads_(std::move(threads)), interval_(interval) {}

std::optional<face::Face> Follower::face() const {
  if (!target_face_) return std::nullopt;
  return target_face_->face;
}

void Follower::reset() {
  view_.reset();
  worker_.reset();
  last_offer_.reset();
  last_step_.reset();
  target_face_.reset();
}

std::optional<std::vector<face::Face>> Follower::detect(const vcam_core::DecodedFrame& frame, const player::look::Look& look,
                                                        Instant now) {
  if (!worker_) worker_ = FaceWorker::start("follow-face", detection_, *threads_);
  if (!worker_) return std::nullopt;
  auto newest = worker_->take_newest();
  if (!last_offer_ || now >= *last_offer_ + interval_) {
    if (auto gray = face::Gray::from_frame(frame, look.orientation())) {
      last_offer_ = now;
      worker_->offer(std::move(*gray));
    }
  }
  return newest;
}

player::look::Window Follower::step(const vcam_core::DecodedFrame& frame, const player::look::Look& look, Instant now) {
  const player::look::Window crop = look.crop.window();
  if (!follow_.on) return crop;
  const Size upright = upright_size(frame, look.orientation());

  if (const auto faces = detect(frame, look, now)) {
    const std::optional<face::Face> previous = face();
    if (auto found = face::pick(*faces, previous)) {
      if (previous && barely_moved(*previous, *found, upright)) found = previous;
      target_face_ = Confirmed{*found, now};
    }
  }

  const player::look::Window goal = target(crop, look, upright, now);
  const double seconds =
      last_step_ ? std::chrono::duration<double>(now - *last_step_).count() : 0.0;
  last_step_ = now;
  view_ = view_ ? glide(*view_, goal, crop, seconds, follow_.speed) : crop;
  return *view_;
}

player::look::Window Follower::target(const player::look::Window& crop, const player::look::Look& look, Size upright, Instant now) {
  if (!target_face_ || now >= target_face_->at + kFaceLife) {
    target_face_.reset();
    return crop;
  }
  // A box or picture without size has no framing: rest on the crop.
  const Size box{static_cast<double>(look.rect.w), static_cast<double>(look.rect.h)};
  return face_window(target_face_->face, crop, box, upright, follow_).value_or(crop);
}

}  // namespace vision::follow
