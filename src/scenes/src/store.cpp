/*
 * Keeps each account's scene list in its own JSON file, and the list last published in memory. The
 * current account decides the file name, and lists are cleaned both when read and when written. A
 * Store has separate mutexes for the file work, the current account and the shown list, so reading
 * the shown list does not wait for the disk. follow and sign_out switch accounts and keep the
 * marker file in step.
 */
#include "scenes/store.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "scenes/clean.hpp"
#include "shell/app.hpp"

#include "digest.hpp"

namespace scenes {
namespace fs = std::filesystem;
namespace {

// Holds the key of the account last followed, so file_in can choose a file before the sign-in
// state is known.
constexpr std::string_view kMarker = "last-account";

fs::path scenes_dir(const fs::path& data_dir) { return data_dir / "scenes"; }

std::string normalised(std::string_view text) { return base::lowercase_unicode(base::trim_unicode(text)); }

// The text becomes a file name, and hex digits alone cannot form a path separator. The cast is
// needed because isxdigit is undefined for negative char values.
bool is_account_key(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The stem the marker names, when it names one.
std::optional<std::string> marked_account(const fs::path& data_dir) {
  const auto text = base::read_file(scenes_dir(data_dir) / kMarker);
  if (!text) return std::nullopt;
  const std::string_view key = base::trim_unicode(*text);
  if (!is_account_key(key)) return std::nullopt;
  return std::string(key);
}

// The list a scene file holds before cleaning, or why it holds none.
std::expected<SceneList, std::string> read_list(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::unexpected(error.message());
  if (size > kMaxFileBytes) return std::unexpected(fmt::format("{} bytes", size));
  const auto text = base::read_file(path);
  if (!text) return std::unexpected(std::string("cannot be read"));
  // Checked again because the file may have grown since its size was taken.
  if (text->size() > kMaxFileBytes) return std::unexpected(fmt::format("{} bytes", text->size()));
  auto list = json::read<SceneList>(*text);
  if (!list) return std::unexpected(std::move(list.error().message));
  return std::move(*list);
}

// A file that is there but does not read as a list is kept, not lost to the save.
void keep_unreadable(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return;
  const auto read = read_list(path);
  if (read) return;
  if (const auto aside = base::move_aside(path))
    base::log_info(fmt::format("scenes unreadable path={} moved={} error={}", path.string(), aside->string(),
                               read.error()));
}

}  // namespace

// The "|" keeps the fields apart: "a" with "bc" and "ab" with "c" hash differently. Any change to
// the normalising changes the key, and an account's existing file would no longer be found.
std::string account_key(const Account& account) {
  const std::string text = normalised(account.email) + "|" + normalised(account.tiktok);
  return sha256_hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

fs::path file_in(const fs::path& data_dir, const Current& current) {
  std::string stem = "guest";
  if (const auto* key = std::get_if<std::string>(&current)) stem = *key;
  else if (std::holds_alternative<NotYetKnown>(current)) stem = marked_account(data_dir).value_or(stem);
  return scenes_dir(data_dir) / (stem + ".json");
}

std::expected<fs::path, std::string> file(shell::App& app) {
  const auto data_dir = app.app_data_dir();
  if (!data_dir) return std::unexpected(std::string(kSaveFailed));
  return file_in(*data_dir, store_of(app)->current());
}

// Any failure gives an empty list, so a caller cannot tell a missing file from a broken one.
SceneList load_from(const fs::path& path) {
  auto list = read_list(path);
  if (!list) return {};
  return clean(std::move(*list));
}

std::expected<void, std::string> save_to(const fs::path& path, SceneList list) {
  const std::string text = json::write(clean(std::move(list)));
  // The same limit as in read_list, so a file written here is not refused for its size later.
  // Nothing on disk has been touched yet.
  if (text.size() > kMaxFileBytes) return std::unexpected(std::string(kTooBig));
  if (!base::create_private_dirs(path.parent_path())) return std::unexpected(std::string(kSaveFailed));
  // Must come before the write, which replaces whatever is at `path`.
  keep_unreadable(path);
  if (auto written = base::write_file_atomic(path, text); !written) {
    base::log_info(fmt::format("scenes not saved path={} error={}", path.string(), written.error()));
    return std::unexpected(std::string(kSaveFailed));
  }
  return {};
}

std::shared_ptr<Store> store_of(shell::App& app) { return app.state_or_make<Store>(); }

Current Store::current() const {
  const std::lock_guard lock(current_mutex_);
  return current_;
}

void Store::set_current(Current value) {
  const std::lock_guard lock(current_mutex_);
  current_ = std::move(value);
}

void Store::publish(SceneList list) {
  {
    const std::lock_guard lock(shown_mutex_);
    // Raised under the same lock as the swap, so the count and the list change together.
    ++generation_;
    shown_.swap(list);
  }
  // The list replaced is freed here, outside the lock.
}

std::uint64_t Store::generation() const {
  const std::lock_guard lock(shown_mutex_);
  return generation_;
}

// Returns a copy, which stays valid after a later publish.
std::optional<Scene> Store::shown(std::string_view id) const {
  const std::lock_guard lock(shown_mutex_);
  const auto found = std::ranges::find(shown_, id, &Scene::id);
  if (found == shown_.end()) return std::nullopt;
  return *found;
}

// The caller must keep the returned lock for as long as it works on the file. The mutex is not
// recursive, so a holder must not call anything that takes it again.
std::unique_lock<std::mutex> Store::lock_file() { return std::unique_lock(file_mutex_); }

void follow(shell::App& app, const std::optional<Account>& signed_in) {
  const std::optional<std::string> key = signed_in ? std::optional(account_key(*signed_in)) : std::nullopt;
  if (const auto data_dir = app.app_data_dir()) {
    const fs::path marker = scenes_dir(*data_dir) / kMarker;
    std::error_code ignored;
    if (!key) fs::remove(marker, ignored);
    else if (base::create_private_dirs(marker.parent_path())) (void)base::write_file_atomic(marker, *key);
  }
  Store& store = *store_of(app);
  // Set before waiting for the file lock: a command already holding it finishes first, and the new
  // account's list is published after it.
  store.set_current(key ? Current(*key) : Current(Guest{}));
  const auto held = store.lock_file();
  if (const auto path = file(app)) store.publish(load_from(*path));
}

// Unlike follow, this reads no file and publishes nothing, so the shown list stays until the next
// publish.
void sign_out(shell::App& app) {
  if (const auto data_dir = app.app_data_dir()) {
    std::error_code ignored;
    fs::remove(scenes_dir(*data_dir) / kMarker, ignored);
  }
  store_of(app)->set_current(Guest{});
}

}  // namespace scenes
