#pragma once
// The studio's one remote-support link: the session core behind the driver
// lock, the fix runs behind their own lock, the help windows' counters, and
// the parts the link reaches outside (media hook, keys, settings owners,
// web service), which tests replace with fakes. The two locks are never held
// together, and nothing is carried out while either is held by the caller.
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "help_app/endpoint.hpp"
#include "help_app/fixes.hpp"
#include "help_app/media.hpp"
#include "help_app/window_generations.hpp"
#include "help_app/windows.hpp"
#include "help_input/parse.hpp"
#include "help_input/worker.hpp"
#include "help_proto/verify.hpp"
#include "help_session/core.hpp"

namespace shell {
class App;
}

namespace help_app {

inline constexpr std::size_t kMaxHeldIce = 32;

struct Driver {
  std::optional<help_input::Worker> input;  // never made in this studio
  help_session::Core core;
  std::optional<std::vector<json::Value>> ice_queue;  // candidates held while media starts
  std::optional<help_input::Rect> screen;
  bool media_on = false;
};

struct Intervals {
  std::chrono::milliseconds idle{1000};   // poll pause without a session
  std::chrono::milliseconds retry{2000};  // poll pause after a failure or while signed out
  std::chrono::milliseconds tick{1000};   // the session clock
  std::chrono::milliseconds exit_event{2000};  // each session event posted at exit
};

struct Parts {
  std::shared_ptr<help_app::media::HelpMedia> media = std::make_shared<help_app::media::NoMedia>();
  std::optional<help_proto::PublicKey> desk_key;
  std::optional<help_proto::PublicKey> fix_key;
  ExecutorFactory executor;
  std::shared_ptr<Owners> owners;
  std::function<boost::asio::awaitable<std::optional<Endpoint>>()> endpoint;
  // Front-end events, to every window.
  std::function<void(std::string_view event, std::string payload_json)> emit;
  std::shared_ptr<WindowLayer> windows;
  Intervals intervals;
};

// The studio's parts: no media, the build's keys, the real executor, the
// registered mixer and player, the studio's client and device token.
Parts studio_parts(shell::App& app);

class Link {
 public:
  explicit Link(Parts parts) : parts_(std::move(parts)), fixes_(parts_.executor) {}

  const Parts& parts() const { return parts_; }

  template <typename Fn>
  auto with_driver(Fn fn) {
    std::lock_guard lock(driver_mutex_);
    return fn(driver_);
  }
  template <typename Fn>
  auto with_fixes(Fn fn) {
    std::lock_guard lock(fixes_mutex_);
    return fn(fixes_);
  }

  // The approval windows (0) and the bars (1) made, and which one a destroy is about.
  std::array<WindowGenerations, 2> generations;
  // Set once the main window goes: no help window opens after it.
  std::atomic<bool> windows_closed = false;

 private:
  Parts parts_;
  std::mutex driver_mutex_;
  Driver driver_;
  std::mutex fixes_mutex_;
  Fixes fixes_;
};

// The link of `app`, made with `studio_parts` on first use.
Link& link(shell::App& app);
// Makes the link of `app` from `parts`, before its first use; false when it
// exists already. Tests give fakes; test builds of the studio their own key.
bool install(shell::App& app, Parts parts);

}  // namespace help_app
