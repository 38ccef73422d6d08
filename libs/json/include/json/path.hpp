#pragma once
// Looking a value up by a path of object keys, for code that indexes into a
// generic document instead of reading it as a record.
#include <initializer_list>
#include <string_view>

#include "json/value.hpp"

namespace json {

// The value at `keys`, one object member per key; nullptr when a key is
// missing or a value on the way is not an object. No keys: `root` itself.
inline const Value* find(const Value& root, std::initializer_list<std::string_view> keys) {
  const Value* at = &root;
  for (std::string_view key : keys) {
    const Object* object = at->if_object();
    at = object ? object->find(key) : nullptr;
    if (!at) return nullptr;
  }
  return at;
}

}  // namespace json
