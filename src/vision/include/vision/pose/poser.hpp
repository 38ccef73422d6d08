#pragma once
// The pose tracker as the compose thread sees it: once per composed frame
// `step` offers the camera picture to the "person-pose" worker at most every
// 33 ms, takes the newest keypoints, follows seven body points with One-Euro
// filters, measures the shoulder width, the wrist speeds and the forearms, and
// publishes a pose record whose points fade out when the body is no longer
// seen. Runs on the compose thread only.
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "player/look/look.hpp"
#include "vision/pose/euro.hpp"
#include "vision/pose/pose_worker.hpp"
#include "vcam_core/frame.hpp"

namespace vision::pose {

// The tracked points, in the pose record's order.
enum Joint : std::size_t { head, shoulder_l, shoulder_r, elbow_l, elbow_r, wrist_l, wrist_r };
inline constexpr std::size_t kJoints = 7;

inline constexpr std::chrono::milliseconds kOfferInterval{33};
// A point is shown whole this long after it was last seen, then fades out.
inline constexpr std::chrono::milliseconds kPointHold{600};
inline constexpr std::chrono::milliseconds kPointFade{300};
// A point unseen this long starts afresh when it is seen again.
inline constexpr std::chrono::milliseconds kTrackLife{900};
// The pose units the picture is high; wrist speeds are measured in shoulder
// widths, this many units until the shoulders are seen.
inline constexpr float kPoseHeight = 1080;
inline constexpr float kDefaultShoulderWidth = 270;
// How far the hands lie beyond the wrists, in forearm lengths.
inline constexpr float kHandReach = 0.74f;

// Fractions of the upright picture's width and height.
struct Point {
  float x = 0, y = 0;
  float strength = 0;  // 0 when unseen, up to the keypoint's score
  bool operator==(const Point&) const = default;
};

struct Pose {
  std::array<float, 2> wrist_speeds{};  // left, right; shoulder widths per second
  Point hand_l, hand_r;
  std::array<Point, kJoints> points{};
  bool operator==(const Pose&) const = default;
};

class Poser {
 public:
  // `threads`: the keeper the worker thread is handed to, the owner's; none
  // given: one of this object's own, which waits for the thread when it goes.
  explicit Poser(PoseWorker::SetUp set_up = net_set_up(),
                 std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());

  // `frame` may be missing: results are still taken and points fade.
  void step(const vcam_core::DecodedFrame* frame, const player::look::Look& look, Instant now);
  const Pose& pose() const { return pose_; }

  // Set by the owner while some effect wants the pose. Clearing it keeps the
  // worker until every point has faded; then the Poser resets itself.
  bool on() const { return on_; }
  void set_on(bool on) { on_ = on; }

  bool has_worker() const { return worker_.has_value(); }
  // The time stamp of the newest result, and the shoulder width once measured.
  std::optional<Instant> result_time() const { return result_time_; }
  std::optional<float> shoulder_width() const { return shoulder_width_; }
  std::optional<Instant> last_offer() const { return last_offer_; }

 private:
  struct Track {
    std::optional<Instant> last_seen;
    Vec2 shown;
    std::optional<Instant> shown_time;
    Euro filter;
    Vec2 velocity;
    float score = 0;
  };
  struct Wrist {
    Vec2 position;
    std::optional<Instant> time;
    float speed = 0;
    std::optional<Vec2> forearm;
  };

  void take(const PoseResult& result);
  void update_track(Track& track, Vec2 point, Instant t);
  void measure_wrist(Wrist& wrist, Joint at, Joint elbow, const std::array<bool, kJoints>& seen, Instant t,
                     float scale);
  bool present(Instant now);
  Point hand(const Wrist& wrist, Joint at, Joint elbow) const;
  Vec2 position(Joint joint) const;
  void reset();

  PoseWorker::SetUp set_up_;
  std::shared_ptr<base::ThreadKeeper> threads_;  // outlives worker_
  std::optional<PoseWorker> worker_;
  std::array<Track, kJoints> tracks_{};
  std::optional<float> shoulder_width_;
  Wrist wrist_l_, wrist_r_;
  std::optional<Instant> result_time_;
  float aspect_ = 0;
  std::optional<Instant> last_offer_;
  Pose pose_;
  bool on_ = false;
};

}  // namespace vision::pose
