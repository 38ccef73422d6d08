#pragma once
// The front end's control of the monitor output: switching it on and off,
// choosing its display and trying settings without saving them.
#include <expected>
#include <optional>
#include <string_view>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "stage/records.hpp"
#include "stage/stage.hpp"

namespace shell {
class App;
}

namespace stage {

inline constexpr std::string_view kUnknownAction = "Unknown output action.";
inline constexpr std::string_view kBadDisplay = "That display is not valid.";

// stage_output: "start" opens a run and starts it unless the output is
// already wanted; "stop" ends the renderer. The snapshot after the action.
std::expected<Snapshot, api::ApiError> stage_output(shell::App& app, Stage& stage, std::string_view action);

// stage_display: 1 to 128 bytes of UTF-8 without control characters; saved,
// kept, then announced.
std::expected<Snapshot, api::ApiError> stage_display(shell::App& app, Stage& stage, std::string_view name);

// The shapes a trial patch may have: "monitor" and "camera" each holding only
// "layout", or for "monitor" only "nickname" holding only "size".
bool preview_shape_ok(const json::Value& patch);

// stage_preview: a trial patch shown but not saved (none clears it); the
// shown settings go to a running renderer at once.
std::expected<void, api::ApiError> stage_preview(shell::App& app, Stage& stage, std::optional<json::Value> patch);

}  // namespace stage
