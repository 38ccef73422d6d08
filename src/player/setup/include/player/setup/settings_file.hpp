#pragma once
// Reading and writing setup.json.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "api/api_error.hpp"
#include "player/setup/settings.hpp"

namespace player::setup {

// setup.json in the application data folder; nothing without one.
std::optional<std::filesystem::path> settings_path(const std::optional<std::filesystem::path>& data_folder);

// Never fails: a missing file gives the defaults; a file that does not read is
// moved aside (kept with a time stamp, one log line) and gives the defaults.
Settings load(const std::filesystem::path& path);

// The record as the file holds it: two-space indented JSON.
std::string settings_text(const Settings& settings);

// Creates the folder when needed and replaces the file atomically; the error
// is the file system's text.
std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings);

// A set-up failure as the command error "setup_failed".
api::ApiError local(const std::string& error);

}  // namespace player::setup
