/*
 * Reads and writes the settings as JSON in "setup.json". Loading reports no error: a file that
 * cannot be read or parsed gives default settings. Saving returns its error as text, which local
 * turns into an API error.
 */
#include "player/setup/settings_file.hpp"

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"

namespace player::setup {
namespace fs = std::filesystem;

std::optional<fs::path> settings_path(const std::optional<fs::path>& data_folder) {
  if (!data_folder) return std::nullopt;
  return *data_folder / "setup.json";
}

Settings load(const fs::path& path) {
  const auto text = base::read_file(path);
  // Nothing is moved aside or logged here, so a first start without a file simply begins with
  // defaults.
  if (!text) return Settings{};
  auto read = json::read<Settings>(*text);
  if (!read) {
    // Keep the broken file for the user instead of saving defaults over it.
    if (const auto aside = base::move_aside(path))
      base::log_info(fmt::format("setup unreadable path={} moved={} error={}", path.string(), aside->string(),
                                 read.error().message));
    return Settings{};
  }
  Settings settings = std::move(*read);
  // The old default transition was a 500 ms cut; upgrade it unless the user chose it.
  if (!settings.transition_set && settings.transition == transition::Transition{transition::Kind::Cut, 500})
    settings.transition = transition::Transition{};
  return settings;
}

std::string settings_text(const Settings& settings) { return json::write(settings, json::Style::Pretty); }

std::expected<void, std::string> save(const fs::path& path, const Settings& settings) {
  if (path.has_parent_path()) {
    std::error_code error;
    // An existing folder is no error, so this can run before each save. A bare file name has no
    // parent and skips the step.
    fs::create_directories(path.parent_path(), error);
    if (error) return std::unexpected(error.message());
  }
  return base::write_file_atomic(path, settings_text(settings));
}

api::ApiError local(const std::string& error) { return api::ApiError::local("setup_failed", error); }

}  // namespace player::setup
