#pragma once
// State shared by the output, its writer threads and its reader threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "base/child_log.hpp"
#include "base/owned_fd.hpp"
#include "base/process.hpp"
#include "stage_output/output.hpp"

namespace stage_output {

// One item for a renderer's writer thread.
struct Out {
  enum class Kind { Line, Battle, Quit } kind;
  std::string text;
};
using Queue = base::Channel<Out>;

// A renderer process attached to the output.
struct Run {
  std::shared_ptr<Queue> queue;
  base::Child child;
  std::uint64_t number = 0;
};

struct Shared {
  // Always taken before `state`; held through launch, stop and the reader's
  // end-of-output handling so that they never overlap.
  std::mutex launch_lock;
  mutable std::mutex state;

  // Guarded by `state`.
  std::optional<Run> run;
  std::string message;
  std::optional<std::uint8_t> download;
  bool running = false;
  bool starting = false;
  std::string last_settings;
  std::optional<Launch> launch;
  std::optional<std::string> last_battle;
  std::optional<std::string> last_now_playing;
  std::uint64_t cycle = 0;
  std::uint64_t run_counter = 0;
  bool active = false;
  bool restarted = false;
  bool following = false;
  bool follow_again = false;

  // Set once; called with `state` released.
  std::once_flag callback_once;
  std::function<void()> callback;
  void notify() const {
    if (callback) callback();
  }

  // The writer and reader threads of every run, joined when the output goes.
  std::mutex threads_lock;
  std::vector<std::thread> threads;

  // Every run's standard error, passed on to the diagnostic log.
  base::ChildLog renderer_log{"scenewright"};
};

// Starts a renderer for the stored launch, queues the settings, battle and
// now-playing lines for it and attaches the run. Called with `state` held.
std::expected<void, std::string> spawn(const std::shared_ptr<Shared>& shared);

// Ends an attached run's process: kill, reap, close its pipes, close its queue.
void end_run(Run& run);

// The thread bodies.
void writer(std::shared_ptr<Queue> queue, base::OwnedFd fd);
void reader(std::shared_ptr<Shared> shared, base::OwnedFd fd, std::uint64_t run_number);

}  // namespace stage_output
