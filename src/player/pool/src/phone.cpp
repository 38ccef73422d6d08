/*
 * Keeps one process-wide store per phone lane, through which decoded pictures reach the camera
 * pool and the compositor. Publishing raises the lane's sequence number and wakes waiting cameras,
 * which pass on only size and lane; the GPU picture is set and read separately under the same
 * lock. Opening and listing judge a lane by the age of its newest picture, and lane 0 also by
 * frames posted to the slot.
 */
#include "player/pool/phone.hpp"

#include "player/pool/phone_slot.hpp"

#include <array>
#include <memory>

namespace player::pool::phone {
namespace {

using Steady = std::chrono::steady_clock;
constexpr auto kOpenWindow = std::chrono::seconds(3);
constexpr std::uint64_t kOpenSeconds = 3;
constexpr std::uint64_t kListedPostSeconds = 10;
// Compared with whole seconds rounded down, so a picture 9.9 s old still counts as 9 and is
// listed.
constexpr auto kListedSeconds = 9;
constexpr auto kWait = std::chrono::milliseconds(100);

// A phone lane whose pictures stay in the lane store.
class GpuPhone final : public CameraSource {
 public:
  explicit GpuPhone(std::uint32_t lane) : lane_(std::min(lane, kLanes - 1)) {}

  std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> next_frame() override {
    // Both numbers start at 0, so a lane without pictures times out. Pictures published between
    // two calls are skipped, as only the newest is kept.
    const auto picture = PhoneShared::lane(lane_).wait_newer(seen_, kWait);
    if (!picture) return std::nullopt;
    seen_ = picture->seq;
    vcam_core::DecodedFrame frame;
    frame.width = picture->width, frame.height = picture->height, frame.lane = lane_;
    return std::optional(std::move(frame));
  }

 private:
  std::uint32_t lane_;
  std::uint64_t seen_ = 0;
};

// Keys count from one: lane 1 is "phone2".
std::string lane_key(std::uint32_t lane) { return lane == 0 ? "phone" : "phone" + std::to_string(lane + 1); }

}  // namespace

PhoneShared& PhoneShared::lane(std::uint32_t lane) {
  static std::array<PhoneShared, kLanes> stores;
  return stores[std::min(lane, kLanes - 1)];
}

void PhoneShared::published(std::uint32_t width, std::uint32_t height) {
  {
    std::lock_guard lock(mutex_);
    picture_ = {picture_.seq + 1, width, height};
    at_ = Steady::now();
  }
  changed_.notify_all();
}

std::optional<Steady::time_point> PhoneShared::last_frame() const {
  std::lock_guard lock(mutex_);
  return at_;
}

std::optional<PhoneShared::Picture> PhoneShared::wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is checked before waiting too, so a picture published earlier is not missed.
  if (!changed_.wait_for(lock, timeout, [&] { return picture_.seq != seen; })) return std::nullopt;
  return picture_;
}

void PhoneShared::set_gpu_frame(std::optional<gpu_compositor::PhoneFrame> frame) {
  std::lock_guard lock(mutex_);
  gpu_frame_ = frame;
}

void PhoneShared::with_gpu_frame(const std::function<void(const gpu_compositor::PhoneFrame*)>& use) const {
  std::lock_guard lock(mutex_);
  // The pointer is valid only during the call, and `use` must not call back into this lane, whose
  // mutex is not recursive.
  use(gpu_frame_ ? &*gpu_frame_ : nullptr);
}

std::shared_ptr<compose::PhoneLanes> phone_lanes() {
  class Lanes final : public compose::PhoneLanes {
   public:
    void with_lane(std::uint32_t lane, const std::function<void(const gpu_compositor::PhoneFrame*)>& use) override {
      // Without this check the store look-up would clamp the number and show lane 3's picture.
      if (lane >= kLanes) {
        use(nullptr);
        return;
      }
      PhoneShared::lane(lane).with_gpu_frame(use);
    }
  };
  return std::make_shared<Lanes>();
}

std::expected<SourcePtr, CameraError> open(PhoneSlot& slot, std::uint32_t lane) {
  if (lane == 0 && slot.fresh(kOpenSeconds)) return std::make_unique<PhoneCamera>(slot);
  const auto at = PhoneShared::lane(lane).last_frame();
  if (at && Steady::now() - *at < kOpenWindow) return std::make_unique<GpuPhone>(lane);
  return std::unexpected(CameraError::of(setup::CameraFault::NotConnected).within("Phone not connected"));
}

void list_phone(const PhoneSlot& slot, std::vector<setup::CameraInfo>& list, const std::optional<std::string>& current) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    const std::string key = lane_key(lane);
    const auto at = PhoneShared::lane(lane).last_frame();
    const bool fresh =
        at && std::chrono::duration_cast<std::chrono::seconds>(Steady::now() - *at).count() <= kListedSeconds;
    const bool posted = lane == 0 && slot.fresh(kListedPostSeconds);
    // An empty `current` equals no key.
    if (fresh || posted || current == key)
      list.push_back({key, setup::lane_name(lane)});
  }
}

}  // namespace player::pool::phone
