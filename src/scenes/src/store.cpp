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

constexpr std::string_view kMarker = "last-account";

// The process-wide state lives as long as the process: never destroyed, so no
// thread can meet it half torn down at exit.
struct CurrentCell {
  std::mutex mutex;
  Current value;
};
CurrentCell& current_cell() {
  static CurrentCell& cell = *new CurrentCell;
  return cell;
}

struct ShownCell {
  std::mutex mutex;
  std::uint64_t generation = 0;
  SceneList list;
};
ShownCell& shown_cell() {
  static ShownCell& cell = *new ShownCell;
  return cell;
}

Current copy_current() {
  CurrentCell& cell = current_cell();
  const std::lock_guard lock(cell.mutex);
  return cell.value;
}

void set_current(Current value) {
  CurrentCell& cell = current_cell();
  const std::lock_guard lock(cell.mutex);
  cell.value = std::move(value);
}

fs::path scenes_dir(const fs::path& data_dir) { return data_dir / "scenes"; }

std::string normalised(std::string_view text) { return base::lowercase_unicode(base::trim_unicode(text)); }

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
  return file_in(*data_dir, copy_current());
}

SceneList load_from(const fs::path& path) {
  auto list = read_list(path);
  if (!list) return {};
  return clean(std::move(*list));
}

std::expected<void, std::string> save_to(const fs::path& path, SceneList list) {
  const std::string text = json::write(clean(std::move(list)));
  if (text.size() > kMaxFileBytes) return std::unexpected(std::string(kTooBig));
  if (!base::create_private_dirs(path.parent_path())) return std::unexpected(std::string(kSaveFailed));
  keep_unreadable(path);
  if (auto written = base::write_file_atomic(path, text); !written) {
    base::log_info(fmt::format("scenes not saved path={} error={}", path.string(), written.error()));
    return std::unexpected(std::string(kSaveFailed));
  }
  return {};
}

void publish(SceneList list) {
  ShownCell& cell = shown_cell();
  {
    const std::lock_guard lock(cell.mutex);
    ++cell.generation;
    cell.list.swap(list);
  }
  // The list replaced is freed here, outside the lock.
}

std::uint64_t generation() {
  ShownCell& cell = shown_cell();
  const std::lock_guard lock(cell.mutex);
  return cell.generation;
}

std::optional<Scene> shown(std::string_view id) {
  ShownCell& cell = shown_cell();
  const std::lock_guard lock(cell.mutex);
  const auto found = std::ranges::find(cell.list, id, &Scene::id);
  if (found == cell.list.end()) return std::nullopt;
  return *found;
}

void follow(shell::App& app, const std::optional<Account>& signed_in) {
  const std::optional<std::string> key = signed_in ? std::optional(account_key(*signed_in)) : std::nullopt;
  if (const auto data_dir = app.app_data_dir()) {
    const fs::path marker = scenes_dir(*data_dir) / kMarker;
    std::error_code ignored;
    if (!key) fs::remove(marker, ignored);
    else if (base::create_private_dirs(marker.parent_path())) (void)base::write_file_atomic(marker, *key);
  }
  set_current(key ? Current(*key) : Current(Guest{}));
  const auto held = lock_file();
  if (const auto path = file(app)) publish(load_from(*path));
}

void sign_out(shell::App& app) {
  if (const auto data_dir = app.app_data_dir()) {
    std::error_code ignored;
    fs::remove(scenes_dir(*data_dir) / kMarker, ignored);
  }
  set_current(Guest{});
}

std::unique_lock<std::mutex> lock_file() {
  static std::mutex& mutex = *new std::mutex;
  return std::unique_lock(mutex);
}

}  // namespace scenes
