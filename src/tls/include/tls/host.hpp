#pragma once
// The set-up host: everything the set-up flow asks of the system and of the
// user goes through it, so a scripted host can drive the whole flow. No
// operation raises an error; a program that cannot be found, a missing
// settings path or a list that cannot be made are ordinary answers.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tls/kind.hpp"
#include "tls/vocabulary.hpp"

namespace tls::flow {

class Host {
 public:
  virtual ~Host() = default;

  // Nothing when LIVE Zovuzo is not installed.
  virtual std::optional<Installed> install() const = 0;
  virtual bool running() const = 0;
  // The remote ports of LIVE Zovuzo's established TCP connections; nothing
  // when it is not running or the connections cannot be listed.
  virtual std::optional<std::vector<std::uint16_t>> established_ports() const = 0;
  // Asks LIVE Zovuzo to quit.
  virtual void close() const = 0;
  virtual void force_close() const = 0;
  virtual std::expected<void, LaunchError> launch(const Installed& program) const = 0;
  // The path of LIVE Zovuzo's settings file, not looked at: the flow checks
  // that it is an existing regular file.
  virtual std::optional<std::filesystem::path> config() const = 0;
  // Sleeps the calling thread; actions sent meanwhile stay queued.
  virtual void wait(std::chrono::milliseconds duration) const = 0;
  // Milliseconds since 1970-01-01 UTC.
  virtual unsigned __int128 stamp_ms() const = 0;
  // A progress report.
  virtual void step(Step step, Status status, std::string_view detail) const = 0;
  // A compatibility report; returns without waiting for the network.
  virtual void report(std::string_view version, Kind kind, const std::vector<std::string>& lines) const = 0;
  virtual MicPick mic() const = 0;
  // Records and announces the phase; called at every turn of the flow's loop.
  virtual void phase(Phase phase, std::string_view version, std::string_view line) const = 0;
  // The next action, in the order sent; nothing when none came in time.
  virtual std::optional<Action> action(std::chrono::milliseconds limit) const = 0;
  virtual Busy busy() const = 0;
  // Opens the vendor's download page.
  virtual void open_page() const = 0;
  // True while a start of LIVE Zovuzo still waits for the user's answer,
  // also after `launch` stopped waiting for it.
  virtual bool prompt_open() const = 0;
  virtual Seen camera() const = 0;
};

}  // namespace tls::flow
