#pragma once
// What the caption commands and the follow task use of the running studio:
// its data folder, its events, its two pools, the caption output and the run
// set-up. Tests fill one of their own.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

#include "caption_out/output.hpp"
#include "live_captions/client.hpp"

namespace shell {
class App;
}

namespace caption_out {

// Opens the named microphone for a run; none when it cannot.
using MicOpener = std::function<std::unique_ptr<live_captions::AudioSource>(std::string_view mic)>;

// How a run is made where a microphone source exists.
struct RunSetup {
  MicOpener open_mic;    // empty: no source ("unsupported")
  std::string endpoint;  // empty: the built-in speech service
};

// The run set-up of one studio, kept with the app's state; the studio
// installs none (test builds may).
class RunSetups {
 public:
  // Replaces the installed set-up.
  void install(RunSetup setup);
  RunSetup installed() const;

 private:
  mutable std::mutex mutex_;
  RunSetup setup_;  // guarded by mutex_
};

struct Host {
  // None when the data folder cannot be found.
  std::function<std::optional<std::filesystem::path>()> data_dir = [] { return std::optional<std::filesystem::path>{}; };
  // To every window; failures are ignored.
  std::function<void(std::string_view event, std::string_view payload)> emit = [](auto, auto) {};
  boost::asio::any_io_executor executor;
  boost::asio::any_io_executor blocking;
  std::shared_ptr<Output> output = std::make_shared<Output>();
  std::shared_ptr<RunSetups> run_setup = std::make_shared<RunSetups>();
};

// The studio's own: its data folder, events and runtime, its caption output
// and run set-up.
Host host_of(shell::App& app);

}  // namespace caption_out
