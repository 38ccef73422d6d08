#pragma once
// The built-in overlay themes as the front end reaches them: a theme's style,
// its preview picture, and restyling a stored overlay layout with it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "stage/records.hpp"
#include "stage/stage.hpp"

namespace shell {
class App;
}

namespace stage {

inline constexpr std::string_view kUnknownDesign = "That design is not known.";
inline constexpr std::string_view kPreviewSize = "Preview size is out of range.";
inline constexpr std::uint32_t kPreviewMin = 16;
inline constexpr std::uint32_t kPreviewMax = 640;

// The patch that restyles the layout of section `path` ("monitor" or
// "camera") of `settings` with theme `id`: {path: {"layout": restyled}}, the
// monitor's battle style turned "flat" unless it is "classic". Nothing for
// another path, a missing or unreadable layout or an unknown theme.
std::optional<json::Value> theme_patch(const json::Value& settings, std::string_view path, std::string_view id);

// stage_theme_style: the theme's style record, tinted by a "#rrggbb" tint.
std::expected<json::Value, api::ApiError> stage_theme_style(std::string_view id, std::optional<std::string> tint);

// stage_theme_preview: the RGBA picture of the theme, 16 to 640 pixels each way.
std::expected<std::vector<std::uint8_t>, api::ApiError> stage_theme_preview(std::string_view id, std::uint32_t w,
                                                                            std::uint32_t h,
                                                                            std::optional<std::string> tint);

// stage_theme_apply: the stored layout restyled, saved, announced and synced.
boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_theme_apply(shell::App& app, Stage& stage,
                                                                                 std::string path, std::string id);

}  // namespace stage
