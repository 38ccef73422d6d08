#pragma once
// The set-up host of the running studio: LIVE Zovuzo through the platform
// probes, the set-up state and the front end through the application, the
// user's actions through the action channel. Made by the set-up thread for
// one run of the flow and used only on that thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "base/thread_keeper.hpp"
#include "tls/host.hpp"
#include "tls/locations.hpp"
#include "tls/platform.hpp"
#include "tls/setup.hpp"

namespace shell {
class App;
}

namespace tls {

// One camera check: samples the virtual camera's readers for about a second.
using CameraCheck = std::function<flow::Seen()>;

class RealHost : public flow::Host {
 public:
  // Once `stop` is requested, waits and waits for actions return at once.
  RealHost(shell::App& app, ActionReceiver actions, CameraCheck camera, Locations locations,
           std::stop_token stop = {});
  // Joins the threads of starts that are still waiting for an answer.
  ~RealHost() override;

  std::optional<flow::Installed> install() const override;
  bool running() const override;
  std::optional<std::vector<std::uint16_t>> established_ports() const override;
  void close() const override;
  void force_close() const override;
  // Through the bounded prompt with 60 s; never `Declined`.
  std::expected<void, flow::LaunchError> launch(const flow::Installed& program) const override;
  std::optional<std::filesystem::path> config() const override;
  void wait(std::chrono::milliseconds duration) const override;
  unsigned __int128 stamp_ms() const override;
  void step(flow::Step step, flow::Status status, std::string_view detail) const override;
  void report(std::string_view version, Kind kind, const std::vector<std::string>& lines) const override;
  flow::MicPick mic() const override;
  // Records the phase, emits "tls-phase" and rewrites the resume file (deletes
  // it at "done"); nothing here can disturb the flow.
  void phase(flow::Phase phase, std::string_view version, std::string_view line) const override;
  std::optional<flow::Action> action(std::chrono::milliseconds limit) const override;
  flow::Busy busy() const override;
  void open_page() const override;
  bool prompt_open() const override;
  flow::Seen camera() const override;

 private:
  std::optional<std::string> newest_backup() const;

  shell::App& app_;
  ActionReceiver actions_;
  CameraCheck camera_;
  Locations locations_;
  platform::Probes probes_;
  std::stop_token stop_;
  mutable std::mutex wake_mutex_;
  mutable std::condition_variable_any wake_;
  // Ends a pending wait for an action when the stop comes.
  std::stop_callback<std::function<void()>> close_on_stop_;
  // True from the start of a launch until its start job has answered, even
  // after the flow stopped waiting for it; the host joins that job before it goes.
  mutable std::atomic<bool> prompt_open_{false};
  mutable base::ThreadKeeper prompts_;
};

}  // namespace tls
