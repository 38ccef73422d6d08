#pragma once
// The mixer service: the one cached copy of the mixer settings, changed under
// one lock by a single cycle (load once, change a copy, save when it
// differs, tell the engine). The application registers it empty at start-up.
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "api/api_error.hpp"
#include "mic_list/endpoint.hpp"
#include "mixer/run.hpp"
#include "mixer/seams.hpp"
#include "mixer/settings.hpp"

namespace mixer::commands {

// The application data folder, or why it cannot be had.
using Folder = std::expected<std::filesystem::path, std::string>;

template <typename T>
using Answer = std::expected<T, api::ApiError>;

using Change = std::function<void(settings::Settings&)>;

// What the service reaches of the rest of the mixer; the tests put fakes here.
struct EngineLinks {
  std::function<void(std::optional<std::string_view>)> note_chat_out;
  std::function<void()> stop_on;
  std::function<void(const Faders&, const duck::Ducking&)> set_faders;
  std::function<mic_list::Listing()> endpoints;  // the input devices
  settings::WriteFile write_file;
};
// The studio's engine, the chat-output record, the system's input devices and the disk.
EngineLinks real_engine(std::shared_ptr<ChatOut> chat_out, std::shared_ptr<run::Runner> runner);

// "Could not save the mixer settings."
api::ApiError settings_error();

class Mixer {
 public:
  explicit Mixer(EngineLinks engine = real_engine(std::make_shared<ChatOut>(), std::make_shared<run::Runner>()))
      : engine_(std::move(engine)) {}
  // Waits for the start-up pass when it still runs.
  ~Mixer() { join_start(); }
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  const EngineLinks& engine() const { return engine_; }

  // The change cycle: with the folder, under the lock, loads the settings
  // when none are cached, applies `change` to a copy, records the copy's
  // chat output, saves the copy when it differs from the cache (a failed save
  // keeps the cache and skips `then`), then runs `then` on the cache, still
  // under the lock. `then` answers an `Answer<T>`.
  template <typename Then>
  std::invoke_result_t<Then, const settings::Settings&> change_then(const Folder& folder, const Change& change,
                                                                    Then then) {
    if (!folder) return std::unexpected(settings_error());
    std::lock_guard lock(mutex_);
    if (auto changed = change_locked(*folder, change); !changed) return std::unexpected(std::move(changed.error()));
    return then(*cache_);
  }

  // The cycle with a `then` that copies the settings.
  Answer<settings::Settings> change(const Folder& folder, const Change& change);

  // Takes over "mixer.json" afresh after another writer replaced it, and hands
  // it to the engine; false when the folder or a save failed.
  bool reload(const Folder& folder);

  // Runs `edit` under the lock, for another writer of "mixer.json" that
  // reads, changes and writes the file: the two never interleave. `reload`
  // follows once `edit` has returned.
  void edit_file(const std::function<void()>& edit);

  // On a thread of its own: a saved "on" is switched off, since the full mix
  // never runs here. A thread that cannot start panics with "failed to spawn
  // thread". Once per process; a second call waits for the first pass.
  void start_saved(Folder folder);
  // Waits for the pass of `start_saved`.
  void join_start();

 private:
  Answer<void> change_locked(const std::filesystem::path& folder, const Change& change);
  void note_chat_out(const settings::Settings& settings) const;

  EngineLinks engine_;
  std::mutex mutex_;
  std::optional<settings::Settings> cache_;
  std::thread start_thread_;
};

}  // namespace mixer::commands
