/*
 * Turns one line of JSON into a stage message or an error text. `parse_stage_line` picks the kind
 * of message by the keys it finds; `settings_message` then refuses bad paths, ids and layouts, but
 * repairs the nickname's size and text. Nothing is applied here.
 */
#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "json/parse.hpp"
#include "renderer/line_reader.hpp"
#include "renderer/stage_message.hpp"
#include "stage_overlay/validate.hpp"

namespace renderer {
namespace {

constexpr std::size_t kNicknameChars = 40;

using Result = std::expected<StageMessage, std::string>;

Result fail(std::string text) { return std::unexpected(std::move(text)); }

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Checks and cleans a settings value; the first failing step gives the error.
Result settings_message(const json::Value& settings, const json::Object& line) {
  auto monitor = read_monitor(settings);
  if (!monitor) return fail("bad settings: " + monitor.error());
  const json::Value* assets = line.find("assetsDir");
  if (assets == nullptr || !assets->if_string()) return fail("assetsDir must be a string");
  if (!is_absolute(*assets->if_string())) return fail("assetsDir must be an absolute path");
  if (monitor->background.kind != BackgroundKind::None && !valid_asset_id(monitor->background.id))
    return fail("bad background id");
  Nickname& nickname = monitor->nickname;
  // An empty shield id is accepted as it stands; a background id is likewise checked only when the
  // kind is not `None`.
  if (!nickname.shield.empty() && !valid_asset_id(nickname.shield)) return fail("bad shield id");
  // NaN and infinity become 1, as clamping would let NaN through. Other sizes are pulled into
  // range: 5 becomes 3, 0.1 becomes 0.25.
  nickname.size = std::isfinite(nickname.size) ? std::clamp(nickname.size, 0.25f, 3.0f) : 1.0f;
  nickname.text = base::printable_prefix(nickname.text, kNicknameChars);
  const auto& canvas = monitor->layout.canvas;
  // Both ends are allowed: 16 and 4096 pass, 15 and 4097 do not.
  if (canvas.w < 16 || canvas.w > 4096 || canvas.h < 16 || canvas.h > 4096)
    return fail("bad layout: canvas size is out of range");
  if (auto valid = stage_overlay::validate::validate_layout(monitor->layout); !valid)
    return fail("bad layout: " + valid.error().message);
  return SettingsMessage{std::move(*monitor), *assets->if_string()};
}

}  // namespace

// "a.b" passes; "", "..", ".a" and "a/b" do not. An id therefore holds no path separator and is
// never a relative directory step.
bool valid_asset_id(std::string_view id) {
  if (id.empty() || id.size() > 64 || id.front() == '.' || id.back() == '.') return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::expected<StageMessage, std::string> parse_stage_line(std::string_view line) {
  // Checked before parsing; a line of exactly `kMostRead` bytes is already refused.
  if (line.size() >= kMostRead) return fail("line too long");
  auto parsed = json::parse(line, json::kSortedTree);
  if (!parsed) return fail("bad json: " + parsed.error().message);
  const json::Object* object = parsed->if_object();
  if (object == nullptr) return fail("expected a JSON object");

  // The first matching key wins, so a line with both `battle` and `settings` yields only the
  // battle. `"quit": false` does not count and falls through to the keys below.
  if (const json::Value* quit = object->find("quit"); quit && quit->if_bool() && *quit->if_bool())
    return QuitMessage{};
  if (const json::Value* battle = object->find("battle")) {
    if (!battle->is_object()) return fail("battle must be an object");
    auto record = read_battle(*battle);
    if (!record) return fail("bad battle: " + record.error());
    return BattleMessage{std::move(*record)};
  }
  if (const json::Value* now_playing = object->find("nowPlaying")) {
    if (!now_playing->is_null() && !now_playing->is_object()) return fail("nowPlaying must be an object or null");
    auto record = read_now_playing(*now_playing);
    if (!record) return fail("bad nowPlaying: " + record.error());
    return NowPlayingMessage{std::move(*record)};
  }
  // `assetsDir` sits beside `settings`, not inside it, so the whole object is passed too.
  if (const json::Value* settings = object->find("settings")) return settings_message(*settings, *object);
  return fail("unknown message");
}

}  // namespace renderer
