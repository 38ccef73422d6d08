// Opening the stage: the stored record, the display file and the renderer output.
#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "json/parse.hpp"
#include "json/read.hpp"
#include "stage/files.hpp"
#include "stage/settings.hpp"
#include "stage/stage.hpp"
#include "stage_overlay/documents.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;

// Why "stage.json" cannot be used, or its record.
std::expected<Cache, std::string> read_cache(const fs::path& path) {
  const auto text = base::read_file(path);
  if (!text) return std::unexpected("unreadable");
  auto record = json::read<Cache>(*text);
  if (!record) return std::unexpected(record.error().message);
  if (!valid(record->settings)) return std::unexpected("settings not valid");
  return std::move(*record);
}

Cache default_cache() { return Cache{default_settings(), 0, std::nullopt, false, false, std::nullopt}; }

// The stored record, or the default one. An unusable file is kept aside, so
// that the next save cannot destroy the streamer's settings; a missing file
// is not unusable.
Cache load(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return default_cache();
  auto record = read_cache(path);
  if (record) return std::move(*record);
  if (const auto aside = base::move_aside(path))
    base::log_info(
        fmt::format("stage unreadable path={} moved={} error={}", path.string(), aside->string(), record.error()));
  return default_cache();
}

}  // namespace

fs::path assets_folder(const fs::path& data_dir) { return data_dir / "stage-assets"; }

json::Value default_settings() {
  auto parsed = json::parse(stage_overlay::model::default_document());
  if (!parsed) base::panic("stage-default.json is valid JSON");
  return std::move(*parsed);
}

std::shared_ptr<Stage> Stage::open(const fs::path& data_dir, std::shared_ptr<stagerules::Hands> hands) {
  Cache cache = load(data_dir / "stage.json");
  std::optional<std::string> display = read_display_file(data_dir / "stage-display-id.txt");
  const bool legacy = !display;
  if (legacy) display = read_display_file(data_dir / "stage-display.txt");
  return std::shared_ptr<Stage>(new Stage(data_dir, std::move(cache), std::move(display), legacy, std::move(hands)));
}

Stage::Stage(fs::path dir, Cache cache, std::optional<std::string> display, bool display_legacy,
             std::shared_ptr<stagerules::Hands> hands)
    : dir_(std::move(dir)),
      output_(assets_folder(dir_)),
      cache_(std::move(cache)),
      display_(std::move(display)),
      gifts_(assets_folder(dir_) / "gifts"),
      gifters_(recent_gifters::RecentGifters::open(dir_ / "recent-gifters.json")),
      display_legacy_(display_legacy),
      hands_(std::move(hands)) {}

}  // namespace stage
