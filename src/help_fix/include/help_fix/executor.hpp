#pragma once
// Carries out the verified fix operations of one remote-support session: it
// reads facts of this computer and changes one setting at a time from a fixed
// list, each change backed up and remembered for an undo. Everything an
// operation answers is scrubbed and bounded unless noted. Holds no lock of its
// own: the session's fix run calls it one operation at a time.
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "help_fix/host.hpp"
#include "help_fix/settings.hpp"
#include "json/value.hpp"

namespace help_fix {

struct Outcome {
  // Names what changed, in the user's words; only for a change that can be
  // undone and for a successful undo.
  std::optional<std::string> note;
  json::Value value;
};

// Failures are the short codes of help_fix/errors.hpp.
using Result = std::expected<Outcome, std::string>;

struct KeyChange {
  settings::SettingsFile file = settings::SettingsFile::Mixer;
  std::string key;
  std::optional<json::Value> before;  // none: the key did not exist
  // The object the change made on the way to `key`; its undo removes it
  // again while it still holds nothing, so the file reads as it did.
  std::optional<std::string> created;
  // What the file's owner read for the missing key; the undo writes it when
  // `created` gained other settings meanwhile and has to stay.
  std::optional<json::Value> seen;
};
// One settings write: `key` set to `value`, or removed without one; then
// `prune` removed when it holds nothing, or else `key` set to `seen` when
// there is one.
struct KeyWrite {
  std::string_view key;
  const std::optional<json::Value>& value;
  std::optional<std::string_view> prune;
  const json::Value* seen = nullptr;
};
struct KeyWritten {
  std::optional<json::Value> previous;
  std::optional<std::string> created;  // as KeyChange::created
  std::optional<json::Value> seen;     // as KeyChange::seen
};
struct HostChange {
  std::string op;
  json::Value before;
};
struct UndoEntry {
  std::uint64_t n = 0;
  std::string note;
  std::variant<KeyChange, HostChange> change;
};

inline constexpr std::size_t kUndoKept = 100;
inline constexpr std::string_view kTakesEffect = "after Zovuzo restarts";

// 1 to 512 characters, none of them a control character.
bool device_id_ok(std::string_view id);

class Executor {
 public:
  explicit Executor(std::unique_ptr<Host> host);

  // Runs operation `op` numbered `n`: "unknown_op" for a name outside the
  // thirteen, "stale_n" when `n` is not above the last accepted one; after
  // that, whatever the operation gives, `n` is the last accepted one.
  Result execute(std::uint64_t n, std::string_view op, const json::Value& args);
  // Puts back the change that operation `n` made; outside the number order
  // (the user's undo button calls it directly).
  Result undo(std::uint64_t n);

  std::optional<std::uint64_t> last_n() const { return last_n_; }
  const std::deque<UndoEntry>& undo_list() const { return undo_list_; }
  Host& host() { return *host_; }

 private:
  Result run(std::uint64_t n, std::string_view op, const json::Value& args);
  std::expected<std::filesystem::path, std::string> settings_path(settings::SettingsFile file);
  // Sets or removes a key of `file` behind a backup.
  std::expected<KeyWritten, std::string> write_key(std::uint64_t n, std::string_view tag, settings::SettingsFile file,
                                                   const KeyWrite& write);
  void remember(UndoEntry entry);
  Result host_write(std::uint64_t n, std::string_view op, SetterAnswer answer, std::string_view label);
  Result settings_get(const json::Value& args);
  Result settings_set(std::uint64_t n, const json::Value& args);
  Result app_log(const json::Value& args);
  Result audio_list(const json::Value& args);
  Result camera_list(const json::Value& args);

  std::unique_ptr<Host> host_;
  std::optional<std::uint64_t> last_n_;
  std::deque<UndoEntry> undo_list_;
};

}  // namespace help_fix
