#include "stage/settings.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "api/rules.hpp"
#include "base/text.hpp"
#include "json/path.hpp"
#include "json/write.hpp"

namespace stage {
namespace {

constexpr std::size_t kMaxElements = 64;
constexpr std::size_t kMaxNicknameChars = 40;
constexpr std::size_t kMaxShieldBytes = 64;

// A missing key, or a parent that is not an object, reads as null.
const json::Value& at(const json::Value& value, std::string_view key) {
  static const json::Value null;
  const json::Value* found = json::find(value, {key});
  return found ? *found : null;
}

constexpr std::array<std::string_view, 4> kBackgroundKinds = {"none", "loop", "world", "ai"};

bool is_one_of(const json::Value& value, std::span<const std::string_view> choices) {
  const json::String* text = value.if_string();
  return text && std::ranges::find(choices, std::string_view(*text)) != choices.end();
}

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

double number_of(const json::Value& value) {
  if (const auto* u = value.if_unsigned()) return static_cast<double>(*u);
  if (const auto* i = value.if_signed()) return static_cast<double>(*i);
  return *value.if_float();
}

bool version_ok(const json::Value& v) {
  const auto* u = v.if_unsigned();
  return u && *u == 1;
}

bool background_ok(const json::Value& background) {
  if (!is_one_of(at(background, "kind"), kBackgroundKinds)) return false;
  const json::String* id = at(background, "id").if_string();
  return id && (id->empty() || api::valid_id(*id));
}

bool shield_ok(const json::Value& nickname) {
  const json::Value* shield = nickname.if_object()->find("shield");
  if (!shield) return true;
  const json::String* text = shield->if_string();
  return text && text->size() <= kMaxShieldBytes && std::ranges::all_of(*text, is_id_char);
}

bool size_ok(const json::Value& nickname) {
  const json::Value* size = nickname.if_object()->find("size");
  if (!size) return true;
  if (!size->is_number()) return false;
  const double value = number_of(*size);
  return value >= 0.25 && value <= 4;
}

bool nickname_ok(const json::Value& nickname) {
  const json::String* text = at(nickname, "text").if_string();
  return at(nickname, "show").is_bool() && text && base::scalar_count(*text) <= kMaxNicknameChars &&
         is_one_of(at(nickname, "style"), kNicknameStyles) && at(nickname, "glitch").is_bool() && shield_ok(nickname) &&
         size_ok(nickname);
}

// A key that may be absent but, when present, must pass `ok`.
template <typename Ok>
bool absent_or(const json::Value& parent, std::string_view key, Ok ok) {
  const json::Value* value = parent.if_object()->find(key);
  return !value || ok(*value);
}

bool monitor_ok(const json::Value& monitor) {
  if (!monitor.is_object()) return false;
  const json::Value& display = at(monitor, "display");
  return (display.is_null() || display.is_string()) && at(monitor, "fullscreen").is_bool() &&
         background_ok(at(monitor, "background")) && at(monitor, "mirror").is_bool() &&
         at(monitor, "nickname").is_object() && nickname_ok(at(monitor, "nickname")) &&
         at(monitor, "battle").is_bool() &&
         absent_or(monitor, "battleStyle",
                   [](const json::Value& v) { return is_one_of(v, kBattleStyles); }) &&
         absent_or(monitor, "nicknameInBattle", [](const json::Value& v) { return v.is_bool(); }) &&
         layout_ok(at(monitor, "layout"));
}

bool camera_ok(const json::Value& camera) {
  return at(camera, "enabled").is_bool() && layout_ok(at(camera, "layout"));
}

}  // namespace

void merge(json::Value& target, const json::Value& patch) {
  json::Object* into = target.if_object();
  const json::Object* from = patch.if_object();
  if (!into || !from) {
    target = patch;
    return;
  }
  for (const json::Member& member : *from) {
    json::Value* slot = into->find(member.key);
    if (!slot) slot = &into->set(member.key, json::Value{});
    merge(*slot, member.value);
  }
}

bool layout_ok(const json::Value& layout) {
  const json::Value& canvas = at(layout, "canvas");
  const json::Array* elements = at(layout, "elements").if_array();
  return at(canvas, "w").if_unsigned() && at(canvas, "h").if_unsigned() && elements &&
         elements->size() <= kMaxElements;
}

bool valid(const json::Value& document) {
  return version_ok(at(document, "v")) && monitor_ok(at(document, "monitor")) && camera_ok(at(document, "camera")) &&
         json::to_text(document).size() <= kMaxDocumentBytes;
}

}  // namespace stage
