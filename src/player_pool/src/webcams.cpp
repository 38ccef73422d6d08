#include "player_pool/webcams.hpp"

#include "mic_list/mic_list.hpp"
#include "mic_list/platform.hpp"
#include "player/setup/matching.hpp"
#include "player_pool/phone.hpp"
#include "showcams/showcams.hpp"

namespace player_pool::webcams {
namespace {

using player::setup::CameraFault;
constexpr auto kFrameWait = std::chrono::milliseconds(100);

class WebcamSource final : public CameraSource {
 public:
  explicit WebcamSource(std::unique_ptr<::webcam::Capture> capture) : capture_(std::move(capture)) {}

  std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> next_frame() override {
    auto next = capture_->next_frame(kFrameWait);
    if (!next) return std::unexpected(CameraError{std::nullopt, next.error()});
    return std::move(*next);
  }
  void recycle(std::vector<std::uint8_t> buffer) override { capture_->recycle(std::move(buffer)); }

 private:
  std::unique_ptr<::webcam::Capture> capture_;
};

// The open error, under the camera fault it amounts to.
CameraError open_failure(const ::webcam::OpenError& error) {
  switch (error.fault) {
    case ::webcam::Fault::Blocked:
      return {CameraFault::Blocked, std::string(player::setup::fault_text(CameraFault::Blocked)) + ": " + error.text};
    case ::webcam::Fault::Busy: return {CameraFault::Busy, error.text};
    case ::webcam::Fault::NotConnected: return {CameraFault::NotConnected, error.text};
    case ::webcam::Fault::None: break;
  }
  return {std::nullopt, error.text};
}

}  // namespace

std::expected<std::vector<player::setup::CameraInfo>, std::string> listed(::webcam::Backend& backend) {
  auto devices = backend.devices();
  if (!devices) return std::unexpected(devices.error());
  std::vector<player::setup::CameraInfo> cameras;
  for (auto& device : *devices)
    if (!player::setup::is_own_camera(device.name)) cameras.push_back({std::move(device.id), std::move(device.name)});
  return cameras;
}

std::expected<SourcePtr, CameraError> open_camera(::webcam::Backend& backend, const CameraKey& key) {
  auto cameras = listed(backend);
  if (!cameras) return std::unexpected(CameraError{std::nullopt, cameras.error()});
  const auto picked = player::setup::pick_camera(*cameras, key);
  if (!picked) return std::unexpected(CameraError::of(CameraFault::NotConnected));
  auto capture = backend.open((*cameras)[*picked].id);
  if (!capture) return std::unexpected(open_failure(capture.error()));
  return std::make_unique<WebcamSource>(std::move(*capture));
}

CameraOpener camera_opener(std::shared_ptr<::webcam::Backend> backend, phone::Phones phones) {
  return [backend, phones = std::move(phones)](const CameraKey& key) -> std::expected<SourcePtr, CameraError> {
    if (key)
      if (auto lane = phone::lane_of(*key)) return phone::open(phones, *lane);
    auto opened = open_camera(*backend, key);
    if (opened || key || opened.error().fault != CameraFault::NotConnected) return opened;
    auto phone = phone::open(phones, 0);
    return phone ? std::move(phone) : std::move(opened);
  };
}

CameraResolver camera_resolver(std::shared_ptr<::webcam::Backend> backend) {
  return [backend](const std::vector<CameraKey>& keys) {
    const auto cameras = listed(*backend);
    std::vector<CameraKey> resolved;
    for (const auto& key : keys) {
      if (key && phone::lane_of(*key)) {
        resolved.push_back(key);
        continue;
      }
      const auto picked = cameras ? player::setup::pick_camera(*cameras, key) : std::nullopt;
      resolved.push_back(picked ? CameraKey((*cameras)[*picked].id) : std::nullopt);
    }
    return resolved;
  };
}

player_pool::PoolDeps pool_deps(std::shared_ptr<::webcam::Backend> backend) {
  return pool_deps(std::move(backend), std::make_shared<showcams::Show>(), {});
}

player_pool::PoolDeps pool_deps(std::shared_ptr<::webcam::Backend> backend, std::shared_ptr<showcams::Show> cams,
                                phone::Phones phones) {
  player_pool::PoolDeps deps;
  deps.opener = camera_opener(backend, std::move(phones));
  deps.resolver = camera_resolver(backend);
  deps.warm = [cams] { return cams->warm(); };
  return deps;
}

player_engine::LaunchDeps launch_deps(std::shared_ptr<::webcam::Backend> backend, const phone::Phones& phones) {
  return launch_deps(std::move(backend), std::make_shared<showcams::Show>(), phones);
}

player_engine::LaunchDeps launch_deps(std::shared_ptr<::webcam::Backend> backend, std::shared_ptr<showcams::Show> cams,
                                      const phone::Phones& phones) {
  player_engine::LaunchDeps deps = player_engine::LaunchDeps::standard();
  deps.pool_loop = player_pool::pool_body(pool_deps(backend, cams, phones));
  deps.device_watch.list_webcams = [devices = std::make_shared<BackendDevices>(backend, phones)] {
    return devices->webcams();
  };
  deps.device_watch.sync_devices = [cams](const player_engine::Webcams& cameras) { cams->sync_devices(cameras); };
  deps.neighbours.director_seq = [cams] { return cams->seq(); };
  deps.neighbours.director_on_air = [cams] { return cams->on_air_device(); };
  deps.show_cams = std::move(cams);
  deps.phones = phone::phone_lanes(phones.pictures);
  return deps;
}

std::expected<std::vector<player::setup::CameraInfo>, std::string> BackendDevices::webcams() {
  auto devices = backend_->devices();
  if (!devices) return std::unexpected(devices.error());
  std::vector<player::setup::CameraInfo> cameras;
  for (auto& device : *devices) cameras.push_back({std::move(device.id), std::move(device.name)});
  return cameras;
}

void BackendDevices::append_phones(std::vector<player::setup::CameraInfo>& cameras,
                                   const std::optional<std::string>& current) {
  phone::list_phone(phones_, cameras, current);
}

std::expected<std::vector<player::setup::Mic>, std::string> BackendDevices::mics() {
  const auto listed = mic_list::platform::endpoints();
  if (!listed) return std::unexpected(listed.error());
  std::vector<player::setup::Mic> mics;
  for (auto& mic : mic_list::classify(*listed).mics)
    mics.push_back({std::move(mic.id), std::move(mic.name), mic.is_default});
  return mics;
}

}  // namespace player_pool::webcams
