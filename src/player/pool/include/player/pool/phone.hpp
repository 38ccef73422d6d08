#pragma once
// Phone cameras as camera sources. The phone decoder (not part of this build
// yet) writes each lane's newest decoded picture into that lane's store; the
// pixels stay there and the compositor takes them by lane, so a phone frame
// in the camera pool carries no bytes.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gpu_compositor/frames.hpp"
#include "player/compose/tiles.hpp"
#include "player/pool/camera_source.hpp"
#include "player/setup/matching.hpp"

namespace player::pool::phone {

inline constexpr std::uint32_t kLanes = 4;

// The lane a camera key names; the rule belongs to the camera matching rules,
// which the set-up's camera naming shares.
using setup::lane_of;

// One lane's store of decoded pictures.
class PhoneShared {
 public:
  struct Picture {
    std::uint64_t seq = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };
  // The store of `lane` (lanes above 3 read lane 3), made on first use.
  static PhoneShared& lane(std::uint32_t lane);

  // The phone decoder's side: a new picture of this size was decoded.
  void published(std::uint32_t width, std::uint32_t height);
  // When the newest picture was decoded; nothing before the first.
  std::optional<std::chrono::steady_clock::time_point> last_frame() const;
  // Waits until the sequence number differs from `seen`; nothing on time-out.
  std::optional<Picture> wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout) const;

  // The newest picture on the GPU (its surface with its identity), which the
  // phone decoder sets; none until it does.
  void set_gpu_frame(std::optional<gpu_compositor::PhoneFrame> frame);
  // Calls `use` with the GPU picture, or none, under the lane's lock.
  void with_gpu_frame(const std::function<void(const gpu_compositor::PhoneFrame*)>& use) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Picture picture_;
  std::optional<std::chrono::steady_clock::time_point> at_;
  std::optional<gpu_compositor::PhoneFrame> gpu_frame_;
};

// The four lanes' GPU pictures as the Composer takes them.
std::shared_ptr<compose::PhoneLanes> phone_lanes();

class PhoneSlot;

// Lane 0 reads frames posted to `slot` in the last 3 s; otherwise a lane
// with a decoded picture younger than 3 s opens; else the fault NotConnected
// under "Phone not connected".
std::expected<SourcePtr, CameraError> open(PhoneSlot& slot, std::uint32_t lane);

// Appends the connected phone cameras: lanes with a picture at most 9 whole
// seconds old, lane 0 while frames were posted in the last 10 s, and the live
// camera `current` whatever its age.
void list_phone(const PhoneSlot& slot, std::vector<setup::CameraInfo>& list, const std::optional<std::string>& current);

}  // namespace player::pool::phone
