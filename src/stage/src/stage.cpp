#include "stage/stage.hpp"

#include "base/log.hpp"
#include "json/path.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "stage/files.hpp"
#include "stage/settings.hpp"

namespace stage {
namespace {

// The patch sets "monitor".`key` to something other than null.
bool patches_monitor(const json::Value& patch, std::string_view key) {
  const json::Value* value = json::find(patch, {"monitor", key});
  return value && !value->is_null();
}

}  // namespace

std::expected<void, api::ApiError> Stage::save(const Cache& record) const {
  if (auto written = write_atomic(dir_ / "stage.json", json::write(record)); !written) return std::unexpected(local(written.error()));
  return {};
}

std::expected<void, api::ApiError> Stage::change(const json::Value& patch) {
  {
    std::lock_guard lock(cache_mutex_);
    json::Value merged = cache_.settings;
    merge(merged, patch);
    if (!patch.is_object() || patches_monitor(patch, "display") || !valid(merged))
      return std::unexpected(local(kNotValid));
    json::Value pending = cache_.pending && !cache_.pending->is_null() ? *cache_.pending : json::Value(json::Object{});
    merge(pending, patch);
    Cache record{std::move(merged), cache_.rev, std::move(pending), false, false, std::nullopt};
    if (auto saved = save(record); !saved) return saved;
    cache_ = std::move(record);
  }
  if (patches_monitor(patch, "fullscreen")) windowed_.store(false);
  set_preview(std::nullopt);
  touch();
  return {};
}

std::expected<void, api::ApiError> Stage::set_powers(json::Array powers) {
  json::Object patch;
  patch.set("powers", std::move(powers));
  return change(json::Value(std::move(patch)));
}

std::expected<void, api::ApiError> Stage::set_powers_offered(json::Array powers, const std::vector<std::string>& ids) {
  json::Object patch;
  patch.set("powers", std::move(powers));
  patch.set("powersOffered", json::Array(ids.begin(), ids.end()));
  return change(json::Value(std::move(patch)));
}

std::optional<json::Array> Stage::powers() const {
  std::lock_guard lock(cache_mutex_);
  const json::Value* powers = json::find(cache_.settings, {"powers"});
  if (!powers || !powers->is_array()) return std::nullopt;
  return *powers->if_array();
}

std::optional<std::vector<std::string>> Stage::powers_offered() const {
  std::lock_guard lock(cache_mutex_);
  const json::Value* offered = json::find(cache_.settings, {"powersOffered"});
  if (!offered || !offered->is_array()) return std::nullopt;
  std::vector<std::string> ids;
  for (const json::Value& id : *offered->if_array())
    if (const json::String* text = id.if_string()) ids.push_back(*text);
  return ids;
}

std::vector<stagerules::Rule> Stage::stage_rules() const {
  std::lock_guard lock(cache_mutex_);
  const json::Value* rules = json::find(cache_.settings, {"stageRules"});
  const json::Array* elements = rules ? rules->if_array() : nullptr;
  return elements ? stagerules::parse_rules(*elements) : std::vector<stagerules::Rule>{};
}

void Stage::set_preview(std::optional<json::Value> patch) {
  std::lock_guard lock(preview_mutex_);
  preview_ = std::move(patch);
}

json::Value Stage::shown() const {
  json::Value document;
  {
    std::lock_guard lock(cache_mutex_);
    document = cache_.settings;
  }
  std::lock_guard lock(preview_mutex_);
  if (preview_) merge(document, *preview_);
  return document;
}

Snapshot Stage::snapshot() const {
  Snapshot snapshot;
  std::lock_guard cache_lock(cache_mutex_);
  snapshot.settings = cache_.settings;
  snapshot.gifts = gift_mins(cache_.settings);
  snapshot.rev = cache_.rev;
  snapshot.synced = !cache_.pending;
  snapshot.conflict = cache_.conflict;
  snapshot.refused = cache_.refused;
  snapshot.support = !cache_.pending && cache_.support_rev == cache_.rev;
  std::lock_guard display_lock(display_mutex_);
  snapshot.display = display_;
  snapshot.windowed = windowed_.load();
  snapshot.output = output_.state();
  return snapshot;
}

bool Stage::monitor() const { return output_.active(); }

std::expected<void, api::ApiError> Stage::set_display(std::string name) {
  if (auto written = write_atomic(dir_ / "stage-display-id.txt", name); !written)
    return std::unexpected(local(written.error()));
  {
    std::lock_guard lock(display_mutex_);
    display_ = std::move(name);
  }
  display_legacy_.store(false);
  windowed_.store(false);
  return {};
}

bool Stage::migrate_display(std::span<const stage_overlay::display::Connected> displays) {
  if (!display_legacy_.load()) return false;
  std::lock_guard lock(display_mutex_);
  if (!display_) return false;
  const auto id = stage_overlay::display::legacy_display(*display_, displays);
  if (!id) return false;
  if (auto written = write_atomic(dir_ / "stage-display-id.txt", *id); !written) {
    base::log_error("saved display not migrated: " + written.error());
    return false;
  }
  display_ = *id;
  display_legacy_.store(false);
  return true;
}

void Stage::touch() {
  stagerules::set_hands(*hands_, stagerules::hands_wanted(stage_rules()));
  {
    std::lock_guard lock(changes_mutex_);
    ++changes_;
  }
  changed_.notify_all();
}

std::uint64_t Stage::wait_change(std::uint64_t last, std::optional<std::chrono::milliseconds> timeout) const {
  std::unique_lock lock(changes_mutex_);
  const auto moved = [&] { return changes_ != last; };
  if (timeout) changed_.wait_for(lock, *timeout, moved);
  else changed_.wait(lock, moved);
  return changes_;
}

void Stage::reset() {
  Cache record{default_settings(), 0, std::nullopt, false, false, std::nullopt};
  (void)save(record);  // memory holds the default even when the file keeps the old record
  {
    std::lock_guard lock(cache_mutex_);
    cache_ = std::move(record);
  }
  set_preview(std::nullopt);
  set_now_playing(std::nullopt);
  {
    std::lock_guard lock(battle_mutex_);
    battle_.reset();
  }
  {
    std::lock_guard lock(hold_mutex_);
    battle_hold_until_ = 0;
  }
  gifters_->clear();
  output_.reset();
  touch();
}

}  // namespace stage
