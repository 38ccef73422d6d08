#pragma once
// The show mode (solo, podcast or battle): the saved record "show-mode.json"
// and the process-wide current mode.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {
class App;
}

namespace showmode {

enum class Mode { Podcast, Solo, Battle };

std::string_view name(Mode mode);
std::optional<Mode> from_name(std::string_view name);

// "show-mode.json" in the application data folder, or the error when that
// folder cannot be resolved.
std::expected<std::filesystem::path, std::string> path(shell::App& app);

// The mode saved in the record {"mode": "podcast" | "solo" | "battle"}; solo
// when the file is missing, unreadable or not such a record.
Mode read_saved(const std::filesystem::path& file);

// The process-wide current show mode (solo until set).
void set_current(Mode mode);
Mode current();

}  // namespace showmode
