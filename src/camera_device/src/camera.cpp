#include "camera_device/camera.hpp"

#include <memory>
#include <mutex>
#include <thread>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "camera_device/commands.hpp"
#include "camera_device/state_json.hpp"
#include "json/write.hpp"
#include "profile/profile.hpp"
#include "shell/app.hpp"

namespace camera_device {
namespace {

// Owns the activation thread for the application: stopped and joined when
// the application's state goes away, and kept from emitting once that began.
// The camera host's daemon lines stop reaching the log then too: by that time
// the runtime that runs the camera commands is gone, and with this thread
// nothing is left that could start a daemon.
class Activation {
 public:
  explicit Activation(camhost::Host& host) : host_(host) {}
  ~Activation() {
    {
      std::lock_guard guard(lock_);
      closing_ = true;
    }
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
    host_.manager().stop_daemon_log();
  }
  void adopt(std::thread thread) { thread_ = std::move(thread); }
  std::stop_token stop_token() const { return stop_.get_token(); }
  template <typename Fn>
  void unless_closing(Fn fn) {
    std::lock_guard guard(lock_);
    if (!closing_) fn();
  }

 private:
  camhost::Host& host_;
  std::mutex lock_;
  bool closing_ = false;
  std::stop_source stop_;
  std::thread thread_;
};

}  // namespace

std::string activation_payload(camhost::Host& host, bool skip_camera_extension, std::stop_token stop) {
  camhost::CamState state;
  if (skip_camera_extension) {
    base::log_info("mac camera: test profile, extension activation skipped");
    state = host.manager().status(kStateTimeoutMs, stop);
  } else {
    // Linux asks nobody for camera access, so activation is the only step.
    state = host.manager().activate(kStateTimeoutMs, stop);
  }
  return json::to_text(state_json(state, host));
}

void start(shell::App& app) { start(app, camhost::Host::shared()); }

void start(shell::App& app, camhost::Host& host) {
  auto activation = std::make_shared<Activation>(host);
  // The thread sees the owner by address: the owner outlives it by joining it.
  auto thread = base::spawn_thread("mac-camera", [&app, &host, activation = activation.get()] {
    const auto payload = activation_payload(host, profile::skip_camera_extension(), activation->stop_token());
    activation->unless_closing([&] { app.emit("mac-camera", payload); });
  });
  if (!thread) {
    base::log_error("mac camera start: " + thread.error());
    return;
  }
  activation->adopt(std::move(*thread));
  app.manage(std::move(activation));
}

}  // namespace camera_device
