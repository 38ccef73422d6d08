/*
 * Reads the account reply's JSON tree into a `Me`, and a mode word into a `TiktokMode`. Each
 * lookup passes a possibly null pointer to a small reader that checks the value's type, so a
 * missing or mistyped optional member becomes none or false. Only a reply without an "account"
 * object gives no `Me` at all.
 */
#include "api/account.hpp"

#include "json/read.hpp"

namespace api {
namespace {

const json::Value* member(const json::Object& object, std::string_view key) { return object.find(key); }

// Only a JSON true counts: an absent member, a number or the text "true" all read as false.
bool is_true(const json::Value* value) { return value && value->if_bool() && *value->if_bool(); }

std::optional<std::string> text(const json::Value* value) {
  if (!value || !value->if_string()) return std::nullopt;
  return *value->if_string();
}

// A "tiktok" that does not read as a link is no link.
std::optional<TiktokLink> tiktok_link(const json::Value* value) {
  if (!value) return std::nullopt;
  auto link = json::read<TiktokLink>(*value);
  if (!link) return std::nullopt;
  return std::move(*link);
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
  // The flag may stand beside "account" or inside it; either one being true is enough.
  me.phone_send = is_true(member(*top, "phoneSend")) || is_true(member(*account, "phoneSend"));
  me.labs = labs(member(*account, "labs"));
  me.upload = is_true(member(*account, "upload"));
  return me;
}

// No mode compares unequal to both words, so none and an unknown word both end as `Link`.
TiktokMode tiktok_mode(const std::optional<std::string>& mode) {
  if (mode == "signin") return TiktokMode::SignIn;
  if (mode == "replace") return TiktokMode::Replace;
  return TiktokMode::Link;
}

}  // namespace api
