/*
 * Tells the studio's own camera item in a scene from leftovers that carry only part of its
 * identity. The two answers exclude each other, and items of another type get false from both.
 */
#include "tls/camera_items.hpp"

#include "members.hpp"

namespace tls {
namespace {

bool is_camera(const json::Value& item) {
  const json::String* type = detail::member_string(&item, "type");
  return type != nullptr && *type == "camera";
}

// A null value equals nothing, not even an empty text.
bool string_equals(const json::String* value, std::string_view expected) {
  return value != nullptr && *value == expected;
}

}  // namespace

bool is_ours(const json::Value& item, const CameraIdentity& identity) {
  const json::Value* payload = detail::member(&item, "payload");
  return is_camera(item) && string_equals(detail::member_string(&item, "name"), identity.name) &&
         string_equals(detail::member_string(payload, "deviceId"), identity.device_id);
}

bool is_leftover(const json::Value& item, const CameraIdentity& identity) {
  if (!is_camera(item) || is_ours(item, identity)) return false;
  const json::Value* payload = detail::member(&item, "payload");
  // One match is enough here: an item the user renamed still has our device id, so it is a
  // leftover. The name compared is the payload's, not the item's own as in `is_ours`.
  return string_equals(detail::member_string(payload, "deviceId"), identity.device_id) ||
         string_equals(detail::member_string(payload, "name"), identity.name);
}

}  // namespace tls
