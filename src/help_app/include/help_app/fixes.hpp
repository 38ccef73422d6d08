#pragma once
// The fix runs: one fix executor per fix session for the newest sessions,
// the changes they made, and how a changed setting reaches its owner.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "help_fix/executor.hpp"
#include "json/value.hpp"

namespace help_app {

inline constexpr std::size_t kMaxFixRuns = 8;

using ExecutorFactory = std::function<std::unique_ptr<help_fix::Executor>()>;

struct FileKey {
  std::string file;  // "mixer" or "setup"
  std::string key;
  friend bool operator==(const FileKey&, const FileKey&) = default;
};

struct FixChange {
  std::uint64_t n = 0;
  FileKey setting;
};

struct FixRun {
  std::unique_ptr<help_fix::Executor> executor;
  std::string sid;
  std::vector<FixChange> changes;
};

struct Ran {
  help_fix::Outcome outcome;
  std::optional<FileKey> change;
};
using Step = std::expected<Ran, std::string>;

class Fixes {
 public:
  explicit Fixes(ExecutorFactory make) : make_(std::move(make)) {}

  Step execute(const std::string& sid, std::uint64_t n, std::string_view op, const json::Value& args);
  Step undo(const std::string& sid, std::uint64_t n);
  const std::deque<FixRun>& runs() const { return runs_; }

 private:
  FixRun* find(const std::string& sid);

  ExecutorFactory make_;
  std::deque<FixRun> runs_;
};

// The owners of the settings files, as the fix runs reach them.
class Owners {
 public:
  virtual ~Owners() = default;
  // None when the mixer is not registered; else whether it reloaded.
  virtual std::optional<bool> reload_mixer() = 0;
  // None without a player; else the camera control's answer.
  virtual std::optional<std::expected<bool, std::string>> reload_key(const std::string& key) = 0;
  virtual bool layer_mode() = 0;
  virtual void stop_clip() = 0;
  // Emits "setup://camera" with the camera status.
  virtual void camera_changed() = 0;
};

enum class Settled { Now, NotNow, Nothing };

Settled settle(Owners& owners, const Step& step);

struct Answer {
  std::expected<json::Value, std::string> result;  // for support
  std::optional<json::Value> chat;                 // the "help-fix-chat" payload
};

Answer answer(std::string_view sid, std::string_view op, std::uint64_t n, const Step& step, bool now);

}  // namespace help_app
