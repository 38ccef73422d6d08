#pragma once
// The two halves of the apply procedure that touch the settings file.
#include <expected>
#include <filesystem>
#include <string_view>

#include "flow_runner.hpp"
#include "tls/prepare.hpp"

namespace tls::flow::detail {

// Edits LIVE Zovuzo's settings file (closed by now) for `version`, with a
// backup copy first, reporting each step; success also sends the
// compatibility report.
std::expected<void, Failure> edit(const Runner& r, std::string_view version);

// What the user is shown for an edit that failed with `kind`.
std::string_view failure_text(Kind kind);

// Writes the newest backup that is still JSON over an unreadable settings
// file, after copying that file aside so that none of the user's data is
// lost. False, with the file untouched, when there is no such backup or the
// copy aside cannot be made.
bool restore(const Host& host, const std::filesystem::path& settings);

}  // namespace tls::flow::detail
