/*
 * Turns camera frames into smoothed body points, hand points and wrist speeds. A step takes the
 * worker's newest result into one filtered track per joint, offers a new letterboxed picture when
 * one is due, and then predicts where each point is now. Results lag behind their pictures, so
 * tracks and wrists are dated by picture time, while the shown points move with the time of the
 * step. After switching off, the state lives on until the last point has faded, and is then
 * dropped together with the worker.
 */
#include "vision/pose/poser.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vision::pose {
namespace {

using tinynet::nets::movenet::Keypoint;
using tinynet::nets::movenet::Keypoints;

constexpr float kMinScore = 0.3f;
constexpr auto kMaxLead = std::chrono::milliseconds(100);
constexpr float kWristSpeedTime = 0.1f;    // seconds
constexpr float kPresentationRate = 120;   // 1 / the display's time constant in seconds
constexpr float kNetSide = static_cast<float>(tinynet::nets::movenet::kSide);

float seconds(Instant::duration d) { return std::chrono::duration<float>(d).count(); }

struct Seen {
  Vec2 at;
  float score = 0;
};

// The head: the mean of the face keypoints (nose, eyes, ears) that score at
// least the minimum, scored by the best of them. It is what effects put a
// picture over; a mean over the whole body would sit on the chest.
Seen head_of(const std::array<Seen, tinynet::nets::movenet::kKeypoints>& keypoints) {
  Seen head;
  int count = 0;
  for (std::size_t k = 0; k < 5; ++k) {
    if (keypoints[k].score < kMinScore) continue;
    head.at = head.at + keypoints[k].at;
    head.score = std::max(head.score, keypoints[k].score);
    ++count;
  }
  if (count > 0) head.at = head.at / static_cast<float>(count);
  return head;
}

// The seven points of a result in pose units: the upright picture is 1,080
// high, and as wide as its aspect makes it.
std::array<Seen, kJoints> points_of(const Keypoints& keypoints, const person::Fit& fit) {
  std::array<Seen, tinynet::nets::movenet::kKeypoints> mapped;
  for (std::size_t k = 0; k < keypoints.size(); ++k) {
    const Keypoint& kp = keypoints[k];
    // Undoes the letterbox: net pixels, less the offset, over the picture's height in the net.
    // With fit.y 40 and fit.h 100, net pixel 90 becomes 50 / 100 x 1,080 = 540, half way down.
    // Both axes divide by fit.h, so a unit is equally long across and down.
    mapped[k] = {{(kNetSide * kp.x - fit.x) / fit.h * kPoseHeight, (kNetSide * kp.y - fit.y) / fit.h * kPoseHeight},
                 kp.score};
  }
  return {head_of(mapped), mapped[5], mapped[6], mapped[7], mapped[8], mapped[9], mapped[10]};
}

// Shown whole for the hold after the last sighting, then fading to 0.
float fade_factor(std::optional<Instant> last_seen, Instant now) {
  if (!last_seen) return 0;
  // Negative during the hold, so it is raised to zero and the factor stays 1. Half of kPointFade
  // past the hold gives 0.5.
  const auto over = std::max(now - *last_seen - kPointHold, Instant::duration::zero());
  const double faded = std::chrono::duration<double>(over) / std::chrono::duration<double>(kPointFade);
  return static_cast<float>(1 - std::min(faded, 1.0));
}

}  // namespace

Poser::Poser(PoseWorker::SetUp set_up, std::shared_ptr<base::ThreadKeeper> threads)
    : set_up_(std::move(set_up)), threads_(std::move(threads)) {}

void Poser::step(const vcam_core::DecodedFrame* frame, const player::look::Look& look, Instant now) {
  const player::look::Orientation m = look.orientation();
  if (!worker_ && on_) worker_ = PoseWorker::start("person-pose", set_up_, *threads_);
  if (worker_) {
    // Also done while switched off, so a result still under way can refresh the fading points.
    if (auto result = worker_->take_newest()) take(*result);
  }
  if (on_ && frame && worker_ && (!last_offer_ || now - *last_offer_ >= kOfferInterval)) {
    const auto side = static_cast<std::uint32_t>(tinynet::nets::movenet::kSide);
    // Into the memory of the worker's spare input, while one is back.
    person::Letterbox box{std::move(worker_->take_spare().value_or(PoseInput{}).rgb), {}};
    // A picture that cannot be letterboxed leaves last_offer_ alone, so the next step may try
    // again at once.
    if (person::letterbox_into(*frame, m, side, side, box)) {
      worker_->offer(PoseInput{std::move(box.rgb), box.fit, now});
      last_offer_ = now;
    }
  }

  // Must run before the hands, which read the points and shown positions it writes.
  const bool visible = present(now);
  pose_.hand_l = hand(wrist_l_, wrist_l, elbow_l);
  pose_.hand_r = hand(wrist_r_, wrist_r, elbow_r);
  // A hand that has faded out reports no speed, even if its wrist still holds one from the last
  // result.
  pose_.wrist_speeds = {pose_.hand_l.strength > 0 ? wrist_l_.speed : 0, pose_.hand_r.strength > 0 ? wrist_r_.speed : 0};
  if (worker_ && !on_ && !visible) reset();
}

void Poser::take(const PoseResult& result) {
  const Instant t = result.time;
  result_time_ = t;
  aspect_ = result.fit.w / result.fit.h;
  const std::array<Seen, kJoints> points = points_of(result.keypoints, result.fit);
  std::array<bool, kJoints> seen{};
  for (std::size_t i = 0; i < kJoints; ++i) {
    // A weak point leaves its track untouched, so the old position goes on being shown and fades
    // by its age.
    if (points[i].score < kMinScore) continue;
    update_track(tracks_[i], points[i].at, t);
    tracks_[i].score = points[i].score;
    tracks_[i].last_seen = t;
    seen[i] = true;
  }
  // Both shoulders must come from this result, or the width would mix two moments. Widths of one
  // unit or less are passed over because the wrist speed divides by this value.
  if (seen[shoulder_l] && seen[shoulder_r]) {
    const float width = (tracks_[shoulder_l].filter.value - tracks_[shoulder_r].filter.value).length();
    if (width > 1.0f) shoulder_width_ = width;
  }
  const float scale = shoulder_width_.value_or(kDefaultShoulderWidth);
  measure_wrist(wrist_l_, wrist_l, elbow_l, seen, t, scale);
  measure_wrist(wrist_r_, wrist_r, elbow_r, seen, t, scale);
}

void Poser::update_track(Track& track, Vec2 point, Instant t) {
  if (!track.last_seen || t - *track.last_seen >= kTrackLife) {
    // Too old to smooth from: start afresh where the point is now.
    track = Track{};
    track.filter.step(point, t);
    return;
  }
  if (!track.filter.time) {
    track.filter.step(point, t);
    track.velocity = {};
    return;
  }
  const Vec2 before = track.filter.value;
  const Instant then = *track.filter.time;
  track.filter.step(point, t);
  // Taken from the filtered positions, so jitter is damped before it is used for prediction.
  // Without time passing the velocity is zero, which avoids a division by zero.
  track.velocity = t > then ? (track.filter.value - before) / seconds(t - then) : Vec2{};
}

void Poser::measure_wrist(Wrist& wrist, Joint at, Joint elbow, const std::array<bool, kJoints>& seen, Instant t,
                          float scale) {
  // Forgetting the time makes the next sighting store only a position, so no speed is measured
  // across the gap.
  if (!seen[at]) {
    wrist.speed = 0;
    wrist.time.reset();
    return;
  }
  const Vec2 cur = tracks_[at].filter.value;
  if (wrist.time && t > *wrist.time) {
    const float dt = seconds(t - *wrist.time);
    // Speed in shoulder widths per second: 60 units in 0.05 s at a scale of 300 is 4.
    const float raw = (cur - wrist.position).length() / scale / dt;
    // The weight depends on the elapsed time, so the smoothing is the same at any result rate.
    // After 0.1 s it is 1 - 1/e = 0.63, taking a speed of 0 to 2.5 when the raw one is 4.
    wrist.speed += (1 - std::exp(-dt / kWristSpeedTime)) * (raw - wrist.speed);
  }
  wrist.position = cur;
  wrist.time = t;
  if (seen[elbow]) wrist.forearm = cur - tracks_[elbow].filter.value;
}

bool Poser::present(Instant now) {
  // The aspect is 0 until the first result; 1 keeps the divisions below defined.
  const float aspect = aspect_ > 0 ? aspect_ : 1;
  bool visible = false;
  for (std::size_t i = 0; i < kJoints; ++i) {
    Track& track = tracks_[i];
    const float f = fade_factor(track.last_seen, now);
    if (f > 0) {
      // Prediction stops at kMaxLead, so a point that is no longer seen does not drift on during
      // its hold and fade.
      const float lead = std::clamp(seconds(now - *track.last_seen), 0.0f, seconds(kMaxLead));
      const Vec2 predicted = track.filter.value + track.velocity * lead;
      // The first showing jumps straight to the prediction; later ones glide towards it. At 60
      // steps a second each covers 1 - exp(-2) = 86% of the remaining way.
      if (!track.shown_time) {
        track.shown = predicted;
      } else if (*track.shown_time < now) {
        const float dt = seconds(now - *track.shown_time);
        track.shown = track.shown + (predicted - track.shown) * (1 - std::exp(-dt * kPresentationRate));
      }
      track.shown_time = now;
      visible = true;
    }
    const Vec2 at = position(static_cast<Joint>(i));
    // The picture is 1,080 x aspect units wide, hence the extra division for x: at 16:9, x = 960
    // gives 0.5.
    pose_.points[i] = {at.x / kPoseHeight / aspect, at.y / kPoseHeight, f * track.score};
  }
  return visible;
}

Vec2 Poser::position(Joint joint) const {
  const Track& track = tracks_[joint];
  return track.shown_time ? track.shown : track.filter.value;
}

Point Poser::hand(const Wrist& wrist, Joint at, Joint elbow) const {
  const float aspect = aspect_ > 0 ? aspect_ : 1;
  // Equal times mean that one result showed both joints. Otherwise the elbow is out of date and
  // the last forearm measured with both in view is used, or none, which puts the hand on the
  // wrist.
  const bool seen_together = tracks_[at].last_seen && tracks_[at].last_seen == tracks_[elbow].last_seen;
  const Vec2 forearm = seen_together ? position(at) - position(elbow) : wrist.forearm.value_or(Vec2{});
  const Point& point = pose_.points[at];
  return {point.x + kHandReach * forearm.x / kPoseHeight / aspect, point.y + kHandReach * forearm.y / kPoseHeight,
          point.strength};
}

void Poser::reset() {
  worker_.reset();
  tracks_ = {};
  shoulder_width_.reset();
  wrist_l_ = {};
  wrist_r_ = {};
  result_time_.reset();
  aspect_ = 0;
  last_offer_.reset();
  pose_ = {};
}

}  // namespace vision::pose
