/*
 * Opens and lists the phone lanes and lends their pictures to the compositor. Lane 0 has two
 * feeds, raw frames posted to the `PhoneSlot` and pictures in the lane store; the other lanes have
 * the store alone. `open` goes by how recent the last frame is, tries posted frames first and
 * returns the matching source. A `GpuPhone` passes on only the size and lane number, while the
 * picture itself is reached through `phone_lanes`. Listing allows a longer gap between frames than
 * opening does.
 */
#include "player_pool/phone.hpp"


#include <functional>
#include <memory>

namespace player_pool::phone {
namespace {

using Steady = std::chrono::steady_clock;
constexpr auto kOpenWindow = std::chrono::seconds(3);
constexpr std::uint64_t kOpenSeconds = 3;
constexpr std::uint64_t kListedPostSeconds = 10;
// Compared in whole seconds with <=, so an age of 9.9 s still counts, as it does for
// `kListedPostSeconds`, which `fresh` compares with <.
constexpr auto kListedSeconds = 9;
constexpr auto kWait = std::chrono::milliseconds(100);

// A phone lane whose pictures stay in the lane store.
class GpuPhone final : public CameraSource {
 public:
  GpuPhone(std::shared_ptr<phone_decode::PhoneStores> pictures, std::uint32_t lane)
      : pictures_(std::move(pictures)), lane_(std::min(lane, kLanes - 1)) {}

  std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> next_frame() override {
    const auto picture = pictures_->lane(lane_).wait_newer(seen_, kWait);
    // Nothing newer came: the session asks again and can notice a stop in between.
    if (!picture) return std::nullopt;
    seen_ = picture->seq;
    vcam_core::DecodedFrame frame;
    frame.width = picture->size.width, frame.height = picture->size.height, frame.lane = lane_;
    return std::optional(std::move(frame));
  }

 private:
  std::shared_ptr<phone_decode::PhoneStores> pictures_;
  std::uint32_t lane_;
  std::uint64_t seen_ = 0;
};

// The number in a key is one above the lane, and the first lane has none: lane 0 is "phone", lane
// 1 is "phone2".
std::string lane_key(std::uint32_t lane) { return lane == 0 ? "phone" : "phone" + std::to_string(lane + 1); }

}  // namespace

std::shared_ptr<player::compose::PhoneLanes> phone_lanes(std::shared_ptr<phone_decode::PhoneStores> pictures) {
  class Lanes final : public player::compose::PhoneLanes {
   public:
    explicit Lanes(std::shared_ptr<phone_decode::PhoneStores> pictures) : pictures_(std::move(pictures)) {}
    void with_lane(std::uint32_t lane, const std::function<void(const gpu_compositor::PhoneFrame*)>& use) override {
      if (lane >= kLanes) {
        use(nullptr);
        return;
      }
      pictures_->lane(lane).with_frame([&](std::optional<phone_decode::PhoneFrameView> view) {
        if (!view) return use(nullptr);
        const gpu_compositor::PhoneFrame picture{view->surface, view->seq, view->width, view->height};
        // `picture` lives for this call only, so `use` must not keep the pointer.
        use(&picture);
      });
    }

   private:
    std::shared_ptr<phone_decode::PhoneStores> pictures_;
  };
  return std::make_shared<Lanes>(std::move(pictures));
}

std::expected<SourcePtr, CameraError> open(const Phones& phones, std::uint32_t lane) {
  if (lane == 0 && phones.posted->fresh(kOpenSeconds)) return std::make_unique<PhoneCamera>(phones.posted);
  const auto at = phones.pictures->lane(lane).last_frame();
  if (at && Steady::now() - *at < kOpenWindow) return std::make_unique<GpuPhone>(phones.pictures, lane);
  return std::unexpected(CameraError::of(player::setup::CameraFault::NotConnected).within("Phone not connected"));
}

void list_phone(const Phones& phones, std::vector<player::setup::CameraInfo>& list,
                const std::optional<std::string>& current) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    const std::string key = lane_key(lane);
    const auto at = phones.pictures->lane(lane).last_frame();
    const bool fresh =
        at && std::chrono::duration_cast<std::chrono::seconds>(Steady::now() - *at).count() <= kListedSeconds;
    const bool posted = lane == 0 && phones.posted->fresh(kListedPostSeconds);
    // The selected phone stays listed even when its frames have stopped.
    if (fresh || posted || current == key)
      list.push_back({key, player::setup::lane_name(lane)});
  }
}

}  // namespace player_pool::phone
