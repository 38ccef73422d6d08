#pragma once
// Small walks through LIVE Zovuzo's settings tree: a member of an object
// value, or nothing when the value is not an object or lacks the key.
#include <functional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace tls::detail {

inline const json::Value* member(const json::Value* value, std::string_view key) {
  const json::Object* object = value != nullptr ? value->if_object() : nullptr;
  return object != nullptr ? object->find(key) : nullptr;
}

inline json::Value* member(json::Value* value, std::string_view key) {
  json::Object* object = value != nullptr ? value->if_object() : nullptr;
  return object != nullptr ? object->find(key) : nullptr;
}

inline const json::Object* member_object(const json::Value* value, std::string_view key) {
  const json::Value* found = member(value, key);
  return found != nullptr ? found->if_object() : nullptr;
}

inline json::Object* member_object(json::Value* value, std::string_view key) {
  json::Value* found = member(value, key);
  return found != nullptr ? found->if_object() : nullptr;
}

inline const json::String* member_string(const json::Value* value, std::string_view key) {
  const json::Value* found = member(value, key);
  return found != nullptr ? found->if_string() : nullptr;
}

// "SourceService" then "state".
inline const json::Value* source_state(const json::Value& document) {
  return member(member(&document, "SourceService"), "state");
}
inline json::Value* source_state(json::Value& document) {
  return member(member(&document, "SourceService"), "state");
}

// Takes out the members that `drop` names, keeping the others in their order;
// `drop` may change a member before it decides.
inline void erase_members(json::Object& object, const std::function<bool(json::Member&)>& drop) {
  json::Object kept(object.order());
  for (json::Member& m : object)
    if (!drop(m)) kept.append(std::move(m.key), std::move(m.value));
  object = std::move(kept);
}

// Takes out of `array` every string that `drop` names.
inline void erase_strings(json::Array& array, const std::function<bool(const std::string&)>& drop) {
  std::erase_if(array, [&](const json::Value& v) { return v.is_string() && drop(*v.if_string()); });
}

inline bool holds_string(const json::Array& array, std::string_view text) {
  for (const json::Value& v : array)
    if (const json::String* s = v.if_string(); s != nullptr && *s == text) return true;
  return false;
}

}  // namespace tls::detail
