#include "api/account.hpp"

namespace api {
namespace {

const json::Value* member(const json::Object& object, std::string_view key) { return object.find(key); }

bool is_true(const json::Value* value) { return value && value->if_bool() && *value->if_bool(); }

std::optional<std::string> text(const json::Value* value) {
  if (!value || !value->if_string()) return std::nullopt;
  return *value->if_string();
}

// A key that is missing or null is absent; any other non-text makes the link unreadable.
bool read_optional_text(const json::Object& object, std::string_view key, std::optional<std::string>& out) {
  const json::Value* value = member(object, key);
  if (!value || value->is_null()) return true;
  if (!value->if_string()) return false;
  out = *value->if_string();
  return true;
}

std::optional<TiktokLink> tiktok_link(const json::Value* value) {
  const json::Object* object = value ? value->if_object() : nullptr;
  if (!object) return std::nullopt;
  TiktokLink link;
  if (!read_optional_text(*object, "username", link.username)) return std::nullopt;
  if (!read_optional_text(*object, "avatarUrl", link.avatar_url)) return std::nullopt;
  return link;
}

Labs labs(const json::Value* value) {
  const json::Object* object = value ? value->if_object() : nullptr;
  if (!object) return {};
  return Labs{is_true(member(*object, "roomfx")), is_true(member(*object, "stage"))};
}

}  // namespace

std::optional<Me> account_view(const std::optional<json::Value>& reply) {
  const json::Object* top = reply ? reply->if_object() : nullptr;
  const json::Value* account_value = top ? member(*top, "account") : nullptr;
  const json::Object* account = account_value ? account_value->if_object() : nullptr;
  if (!account) return std::nullopt;
  Me me;
  me.email = text(member(*account, "email"));
  me.tiktok = tiktok_link(member(*account, "tiktok"));
  me.is_admin = is_true(member(*account, "isAdmin"));
  me.live_captions = is_true(member(*top, "liveCaptions"));
  me.phone_send = is_true(member(*top, "phoneSend")) || is_true(member(*account, "phoneSend"));
  me.labs = labs(member(*account, "labs"));
  me.upload = is_true(member(*account, "upload"));
  return me;
}

TiktokMode tiktok_mode(const std::optional<std::string>& mode) {
  if (mode == "signin") return TiktokMode::SignIn;
  if (mode == "replace") return TiktokMode::Replace;
  return TiktokMode::Link;
}

}  // namespace api
