#pragma once
// Members of a received JSON message; anything but an object has none.
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace help_session {

inline const json::Value* member(const json::Value& message, std::string_view key) {
  const json::Object* object = message.if_object();
  return object ? object->find(key) : nullptr;
}

inline const json::String* text_member(const json::Value& message, std::string_view key) {
  const json::Value* value = member(message, key);
  return value ? value->if_string() : nullptr;
}

}  // namespace help_session
