#pragma once
// Auto-follow for one camera layer: a face worker that detects faces on its
// own thread, the face being followed, and the crop window that frames it,
// gliding between framings. Runs on the compose thread.
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "vision/face/detector.hpp"
#include "vision/face/face.hpp"
#include "vision/face/gray.hpp"
#include "vision/follow/framing.hpp"
#include "player/look/look.hpp"
#include "vision/follow/settings.hpp"
#include "vision/worker/worker.hpp"
#include "vcam_core/frame.hpp"

namespace vision::follow {

using Instant = std::chrono::steady_clock::time_point;
using FaceWorker = worker::Worker<face::Gray, std::vector<face::Face>>;

// Time between two pictures offered to the face worker.
inline constexpr std::chrono::milliseconds kLiveInterval{100};
inline constexpr std::chrono::milliseconds kTileInterval{200};
// How long a face stays in use after it was last confirmed.
inline constexpr std::chrono::milliseconds kFaceLife{1500};

class Follower {
 public:
  // `detection` is the face worker's set-up: the platform detector unless a
  // test scripts one.
  // `threads`: the keeper the face worker's thread is handed to, the owner's;
  // none given: one of this object's own, which waits for the thread when it goes.
  explicit Follower(std::chrono::milliseconds interval = kLiveInterval,
                    FaceWorker::SetUp detection = &face::os::detector_set_up,
                    std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());

  // Starts the face worker when there is none, offers the frame at most once
  // per interval, and gives the newest face list that arrived, if any.
  std::optional<std::vector<face::Face>> detect(const vcam_core::DecodedFrame& frame, const player::look::Look& look,
                                                Instant now);
  // The layer's crop window for this frame: its own crop when following is
  // off or no face is in use, else the window that frames the face.
  player::look::Window step(const vcam_core::DecodedFrame& frame, const player::look::Look& look, Instant now);

  const Follow& follow() const { return follow_; }
  void set_follow(const Follow& follow) { follow_ = follow.clamped(); }
  std::chrono::milliseconds interval() const { return interval_; }
  void set_interval(std::chrono::milliseconds interval) { interval_ = interval; }
  // Forgets the view, the face and the times and stops the face worker; the
  // interval and the settings stay.
  void reset();

  std::optional<player::look::Window> view() const { return view_; }
  std::optional<face::Face> face() const;
  bool has_worker() const { return worker_.has_value(); }

 private:
  struct Confirmed {
    face::Face face;
    Instant at;
  };

  player::look::Window target(const player::look::Window& crop, const player::look::Look& look, Size upright, Instant now);

  FaceWorker::SetUp detection_;
  std::shared_ptr<base::ThreadKeeper> threads_;  // outlives worker_
  std::optional<player::look::Window> view_;
  std::optional<FaceWorker> worker_;
  std::chrono::milliseconds interval_;
  std::optional<Instant> last_offer_;
  std::optional<Instant> last_step_;
  std::optional<Confirmed> target_face_;
  Follow follow_;
};

}  // namespace vision::follow
