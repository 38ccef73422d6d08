#pragma once
// The stages the Composer runs on a shown camera frame before drawing it, in
// this order: follow and show framing (the camera layer's follow window), the
// power-focus blur (a blurred copy replaces the frame on both paths), and the
// person cut-out (the mask the GPU path cuts the person out with). Owned by
// the compose thread. The vision work runs on worker threads that are only
// ever offered pictures and polled for results: nothing here waits on them,
// and dropping a worker hands its thread to the vision thread keeper.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "player/blur/lens.hpp"
#include "vision/follow/follower.hpp"
#include "player/frame/camera_layer.hpp"
#include "vision/person/cutter.hpp"
#include "vision/pose/poser.hpp"
#include "vcam_core/frame.hpp"

namespace player::compose {

using Instant = std::chrono::steady_clock::time_point;

// What the show cameras' framing is given: the face found in the frame (box
// centre and size) and the framing points, all in pixels of the frame as the
// camera is turned.
struct FaceBox {
  double cx = 0, cy = 0, w = 0, h = 0;
};
struct Sight {
  std::optional<FaceBox> face;
  std::vector<std::array<double, 2>> points;
};

// The show cameras as the Composer asks them; the studio wires the show host.
struct ShowFraming {
  // The on-air camera's framing mode; nothing while no show camera is on air.
  std::function<std::optional<std::uint8_t>()> mode = [] { return std::nullopt; };
  // The crop for a turned frame of width x height, in its pixels; nothing
  // leaves the framing to the follower.
  std::function<std::optional<look::Window>(std::uint32_t width, std::uint32_t height, const Sight& seen)> step =
      [](std::uint32_t, std::uint32_t, const Sight&) { return std::nullopt; };
};

// One reading of the tracked hands for the stage rules' gestures.
struct Hands {
  std::array<float, 2> speeds{};  // left, right; shoulder widths per second
  Instant time{};                 // of the tracker's newest result
  std::uint64_t view = 0;         // the camera view the reading belongs to
  float shoulder_width = 0;       // in pose units
};

// Who else wants the body tracked, and where the hands go.
struct BodyLink {
  // The stage rules want hand gestures, or the show is on.
  std::function<bool()> wanted = [] { return false; };
  std::function<void(const Hands&)> feed = [](const Hands&) {};
};

// The vision workers' set-ups: the platform's and the built-in nets' unless a test scripts them.
struct VisionSetUp {
  // The keeper the vision and effect-video threads are handed to, the
  // owner's (the player's, joined when it stops).
  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  vision::follow::FaceWorker::SetUp face = &vision::face::os::detector_set_up;
  std::function<vision::person::CutWorker::SetUp()> cut = [] { return vision::person::net_set_up(); };
  std::function<vision::pose::PoseWorker::SetUp()> pose = [] { return vision::pose::net_set_up(); };
};

// The key of a camera view: rotation, mirroring, whether a scene is shown, and the phone lane.
std::uint64_t view_key(const look::Look& look, bool scene_shown, std::uint32_t lane);

class CameraEffects {
 public:
  explicit CameraEffects(VisionSetUp set_up = {}, ShowFraming show = {}, BodyLink body = {});

  // The live camera's own follow settings.
  void set_follow(const vision::follow::Follow& follow) { own_follow_ = follow; }
  const vision::follow::Follow& own_follow() const { return own_follow_; }
  // The power-focus strength, 0 (none) to 128.
  void set_blur(std::uint8_t strength) { blur_ = strength; }
  // Wanted this frame: the cut-out treatment, or a clip that forces it.
  void set_cutout(bool on) { cutter_.set_on(on); }

  // The follow settings of this frame: `host` (a scene host item's own) when
  // given, else the camera's; clamped. A change is handed to the follower,
  // and follow off resets it, dropping its face worker.
  void choose_follow(const std::optional<vision::follow::Follow>& host);

  // Follow framing and blur. Gives the frame to compose from: `camera`, or
  // the blurred copy, valid until the next call.
  const vcam_core::DecodedFrame& run(const vcam_core::DecodedFrame& camera, frame::CameraLayer& layer,
                                     bool scene_shown, Instant now);
  // The cut-out stage on `frame` (none: results are still taken and the fade
  // goes on); the mask to cut the person out with this frame, if any.
  std::optional<vision::person::Mask> cut(const vcam_core::DecodedFrame* frame, const look::Look& look, Instant now);

  // Body tracking, wanted this frame when a camera frame is shown and the room
  // effects follow the body, the show framing's mode is 2 or the body link wants it; runs while wanted and
  // until its points have faded. The hands go out whenever it has a result.
  void track(const vcam_core::DecodedFrame* frame, const look::Look& look, bool shown, bool pack_follows,
             std::uint64_t view, Instant now);

  // Whether follow, the show framing or the blur works on the whole picture
  // this frame: a picture held only on the GPU is then read back in full.
  bool wants_whole_picture(bool scene_shown) const;
  // Whether the person cut-out or body tracking is at work.
  bool cut_or_track() const { return cutter_.on() || poser_.on() || poser_.has_worker(); }

  const vision::follow::Follower& follower() const { return follower_; }
  const vision::pose::Poser& poser() const { return poser_; }
  const vision::person::Cutter& cutter() const { return cutter_; }
  // The face the show framing was last given.
  const std::optional<FaceBox>& face() const { return face_; }

 private:
  std::optional<look::Window> show_window(const vcam_core::DecodedFrame& camera, const look::Look& look,
                                          Instant now);
  const vcam_core::DecodedFrame& blurred(const vcam_core::DecodedFrame& camera);

  ShowFraming show_;
  BodyLink body_;
  std::optional<std::uint8_t> framing_mode_;  // of the latest frame
  vision::follow::Follower follower_;
  vision::follow::Follow own_follow_;
  std::optional<vision::follow::Follow> given_follow_;  // the settings last handed to the follower
  std::optional<FaceBox> face_;
  std::uint8_t blur_ = 0;
  vcam_core::DecodedFrame blur_copy_;  // its bytes reused from frame to frame
  blur::LensScratch blur_scratch_;     // the blur's working memory, likewise
  vision::person::Cutter cutter_;
  vision::pose::Poser poser_;
};

}  // namespace player::compose
