#pragma once
// The studio's cameras over the webcam backend: the opener and resolver the
// camera pool runs with, and the device lists of the set-up page.
#include <memory>

#include "player/setup/commands.hpp"
#include "player_pool/camera_source.hpp"
#include "player_pool/phone.hpp"
#include "player_pool/pool_loop.hpp"
#include "webcam/backend.hpp"

namespace showcams {
class Show;
}

namespace player_pool::webcams {

// The attached webcams without the studio's own camera.
std::expected<std::vector<player::setup::CameraInfo>, std::string> listed(::webcam::Backend& backend);

// Opens the webcam that `pick_camera` chooses for the key.
std::expected<SourcePtr, CameraError> open_camera(::webcam::Backend& backend, const CameraKey& key);

// Phone keys open their lane of `phones`; other keys a webcam; without a key,
// phone lane 0 stands in when no webcam is connected.
CameraOpener camera_opener(std::shared_ptr<::webcam::Backend> backend, phone::Phones phones);
// Phone keys stay as they are; other keys become the id of their webcam.
CameraResolver camera_resolver(std::shared_ptr<::webcam::Backend> backend);

// The pool thread's dependencies over this backend and `phones`, keeping the
// show cameras' warm cameras open (show cameras and phones of their own
// without `cams`).
player_pool::PoolDeps pool_deps(std::shared_ptr<::webcam::Backend> backend);
player_pool::PoolDeps pool_deps(std::shared_ptr<::webcam::Backend> backend, std::shared_ptr<showcams::Show> cams,
                                phone::Phones phones);

// The player's launch pieces with the camera pool and the webcam watcher
// over this backend, wired to the show cameras (`show_cams`; their own
// without `cams`) and the phones: the watcher's lists go to their registry,
// the compose loop follows their cuts and draws the phones' pictures.
// Start-up passes them to `player_engine::start`.
player_engine::LaunchDeps launch_deps(std::shared_ptr<::webcam::Backend> backend, const phone::Phones& phones = {});
player_engine::LaunchDeps launch_deps(std::shared_ptr<::webcam::Backend> backend, std::shared_ptr<showcams::Show> cams,
                                      const phone::Phones& phones);

// The set-up page's device lists, with the connected phones of `phones`; the
// microphones come from the sound server and may wait on it up to the
// listing's time limit.
class BackendDevices final : public player::setup::Devices {
 public:
  BackendDevices(std::shared_ptr<::webcam::Backend> backend, phone::Phones phones)
      : backend_(std::move(backend)), phones_(std::move(phones)) {}
  std::expected<std::vector<player::setup::CameraInfo>, std::string> webcams() override;
  void append_phones(std::vector<player::setup::CameraInfo>& cameras,
                     const std::optional<std::string>& current) override;
  std::expected<std::vector<player::setup::Mic>, std::string> mics() override;

 private:
  std::shared_ptr<::webcam::Backend> backend_;
  phone::Phones phones_;
};

}  // namespace player_pool::webcams
