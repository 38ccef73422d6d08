#include "camera_device/camera.hpp"

#include <memory>
#include <mutex>
#include <thread>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "camera_device/commands.hpp"
#include "camera_device/host.hpp"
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
  explicit Activation(std::shared_ptr<camhost::Host> host) : host_(std::move(host)) {}
  ~Activation() {
    {
      std::lock_guard guard(lock_);
      closing_ = true;
    }
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
    host_->manager().stop_daemon_log();
  }
  camhost::Host& host() const { return *host_; }
  void adopt(std::thread thread) { thread_ = std::move(thread); }
  std::stop_token stop_token() const { return stop_.get_token(); }
  template <typename Fn>
  void unless_closing(Fn fn) {
    std::lock_guard guard(lock_);
    if (!closing_) fn();
  }

 private:
  // A share of the host: the thread uses it until it is joined, and the app's
  // state may free its own share first.
  const std::shared_ptr<camhost::Host> host_;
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

void start(shell::App& app) { start(app, host_of(app)); }

void start(shell::App& app, std::shared_ptr<camhost::Host> host) {
  auto activation = std::make_shared<Activation>(std::move(host));
  // The thread sees the owner by address: the owner outlives it by joining it.
  auto thread = base::spawn_thread("mac-camera", [&app, activation = activation.get()] {
    const auto payload =
        activation_payload(activation->host(), profile::skip_camera_extension(), activation->stop_token());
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
