/*
 * Turns parsed JSON values into the renderer's records and flattens the readers' error objects to
 * plain text. Monitor and now-playing share one template; the battle has its own reader in the
 * model, wrapped here to give the same kind of result.
 */
#include "renderer/settings_records.hpp"

#include "json/read.hpp"

namespace renderer {
namespace {

template <typename T>
std::expected<T, std::string> read_as(const json::Value& value) {
  auto record = json::read<T>(value);
  if (!record) return std::unexpected(std::move(record.error().message));
  return std::move(*record);
}

}  // namespace

std::expected<Monitor, std::string> read_monitor(const json::Value& value) { return read_as<Monitor>(value); }

std::expected<std::optional<stage_overlay::model::NowPlaying>, std::string> read_now_playing(
    const json::Value& value) {
  return read_as<std::optional<stage_overlay::model::NowPlaying>>(value);
}

std::expected<stage_overlay::model::BattleState, std::string> read_battle(const json::Value& value) {
  auto battle = stage_overlay::model::read_battle(value);
  if (!battle) return std::unexpected(std::move(battle.error().message));
  return std::move(*battle);
}

}  // namespace renderer
