#pragma once
// The person cut-out as the compose thread sees it: once per composed frame
// `step` starts the "person-cut" worker while the cut-out is wanted, takes the
// newest mask, smooths it over time into an 8-bit alpha, offers the next frame
// at most every 33 ms and fades the mask out when results stop coming. Runs on
// the compose thread only.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "player/look/look.hpp"
#include "vision/person/cut_worker.hpp"
#include "vcam_core/frame.hpp"

namespace vision::person {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kOfferInterval{33};
// The mask is used whole this long after the last result, then fades out.
inline constexpr std::chrono::milliseconds kMaskHold{900};
inline constexpr std::chrono::milliseconds kMaskFade{500};
// The mask's longer side, whatever the camera's size.
inline constexpr float kMaskLongSide = 256;

struct Mask {
  std::span<const std::uint8_t> alpha;  // valid until the next step
  vcam_core::FrameSize size;            // in the camera's own orientation
  float strength = 0;                   // in (0, 1]
};

class Cutter {
 public:
  // `threads`: the keeper the worker thread is handed to, the owner's; none
  // given: one of this object's own, which waits for the thread when it goes.
  explicit Cutter(CutWorker::SetUp set_up = net_set_up(),
                  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());

  // `frame` may be missing: results are still taken and the fade goes on.
  std::optional<Mask> step(const vcam_core::DecodedFrame* frame, const player::look::Look& look, Instant now);

  // Set by the owner while some effect needs the mask. Clearing it lets the
  // last mask fade out; then the Cutter resets itself and its thread ends.
  bool on() const { return on_; }
  void set_on(bool on) { on_ = on; }

  bool has_worker() const { return worker_.has_value(); }
  std::optional<Instant> last_offer() const { return last_offer_; }

 private:
  void take(CutResult result, Instant now);
  void offer(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m, Instant now);
  void reset();

  CutWorker::SetUp set_up_;
  std::shared_ptr<base::ThreadKeeper> threads_;  // outlives worker_
  std::optional<CutWorker> worker_;
  std::vector<float> mask_;
  std::vector<float> spent_mask_;  // the last result's memory, for the worker to make the next mask in
  std::vector<std::uint8_t> alpha_;
  std::optional<Instant> last_offer_;
  std::optional<Instant> mask_time_;
  vcam_core::FrameSize mask_size_;
  bool on_ = false;
};

// The mask size for a camera picture: its longer side 256, each side rounded
// half away from zero and at least 1, in the camera's own orientation.
vcam_core::FrameSize mask_size(std::uint32_t width, std::uint32_t height);

}  // namespace vision::person
