// Overlay themes for the front end: the style, the preview and the restyle.
#include "stage/themes.hpp"

#include <algorithm>
#include <chrono>

#include "json/path.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "stage/files.hpp"
#include "stage/settings.hpp"
#include "stage/sync.hpp"
#include "stage_overlay/theme_preview.hpp"
#include "stage_overlay/themes.hpp"

namespace stage {
namespace {

// Milliseconds since the Unix epoch; a clock before it gives 0.
std::uint64_t wall_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A negative count cast to unsigned would wrap to a huge time, hence the floor at 0.
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace

// Builds the smallest settings patch that restyles one overlay section, leaving the settings
// untouched. Gives nullopt when the path is not an overlay section, when its stored layout is
// absent, not an object or unreadable, or when apply_theme refuses the id.
std::optional<json::Value> theme_patch(const json::Value& settings, std::string_view path, std::string_view id) {
  if (std::ranges::find(kOverlaySections, path) == kOverlaySections.end()) return std::nullopt;
  const json::Value* stored = json::find(settings, {path, "layout"});
  if (!stored || !stored->if_object()) return std::nullopt;
  auto layout = json::read<stage_overlay::model::OverlayLayout>(*stored);
  if (!layout || !stage_overlay::themes::apply_theme(*layout, id)) return std::nullopt;
  json::Object inner;
  // The whole restyled layout goes into the patch, not just the values the theme changed.
  inner.set("layout", json::to_value(*layout));
  if (path == "monitor") {
    const json::Value* style = json::find(settings, {"monitor", "battleStyle"});
    const json::String* text = style ? style->if_string() : nullptr;
    // A stored "classic" is left out of the patch and so stays as it is; a missing, non-text or
    // different style becomes "flat".
    if (!text || *text != "classic") inner.set("battleStyle", "flat");
  }
  json::Object patch;
  patch.set(std::string(path), std::move(inner));
  return json::Value(std::move(patch));
}

std::expected<json::Value, api::ApiError> stage_theme_style(std::string_view id, std::optional<std::string> tint) {
  auto style = stage_overlay::themes::theme_style(id, tint);
  if (!style) return std::unexpected(local(kUnknownDesign));
  return std::move(*style);
}

std::expected<std::vector<std::uint8_t>, api::ApiError> stage_theme_preview(std::string_view id, std::uint32_t w,
                                                                            std::uint32_t h,
                                                                            std::optional<std::string> tint) {
  // Both limits are themselves allowed. The size is checked before the id, so a bad size with an
  // unknown id reports the size.
  const auto in_range = [](std::uint32_t size) { return size >= kPreviewMin && size <= kPreviewMax; };
  if (!in_range(w) || !in_range(h)) return std::unexpected(local(kPreviewSize));
  auto picture = stage_overlay::themes::theme_preview(id, w, h, wall_ms(), tint);
  if (!picture) return std::unexpected(local(kUnknownDesign));
  return std::move(*picture);
}

boost::asio::awaitable<std::expected<Snapshot, api::ApiError>> stage_theme_apply(shell::App& app, Stage& stage,
                                                                                 std::string path, std::string id) {
  // Starts from the stored settings, not from a preview. The patch owns its values, so it outlives
  // the temporary settings copy. Each refusal in theme_patch, a wrong path included, reaches the
  // caller as the unknown design error.
  auto patch = theme_patch(stage.stored_settings(), path, id);
  if (!patch) co_return std::unexpected(local(kUnknownDesign));
  // From here it is an ordinary settings change: stored, announced, then synced.
  co_return co_await stage_set(app, stage, std::move(*patch));
}

}  // namespace stage
