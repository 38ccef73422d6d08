#pragma once
// The stage's files in the application data folder and the error its
// commands report when one of them, or a setting, fails.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_error.hpp"

namespace stage {

inline constexpr std::string_view kNotValid = "That setting is not valid.";

// The ApiError with status 0, code "stage_failed" and `text` as message.
api::ApiError local(std::string_view text);

// Creates the missing parent folders (private to the user), then writes
// `bytes` atomically (base::write_file_atomic). The error names the step and
// gives the system's text.
std::expected<void, std::string> write_atomic(const std::filesystem::path& path, std::string_view bytes);

// A display id: 1 to 128 bytes of UTF-8 without control characters (C0, DEL, C1).
bool display_id_ok(std::string_view id);

// A display id file: 1 to 128 bytes of UTF-8 without control characters
// (C0, DEL, C1), taken as it is; anything else, a missing file included,
// gives nothing.
std::optional<std::string> read_display_file(const std::filesystem::path& path);

}  // namespace stage
