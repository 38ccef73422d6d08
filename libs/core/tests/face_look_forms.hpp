#pragma once
// The array form of a face look that holds every one of its 106 fields, for
// the tests of arrays one value too long.
#include <string>
#include <string_view>

#include "core/face_look.hpp"
#include "json/json.hpp"

namespace core_test {

// The written values in key order, null for the absent optional records; the
// head moves and gaze targets set so that they are written too.
inline std::string full_face_array() {
  core::scene::FaceLook look;
  look.moves = "up";
  look.gaze_targets = {0.5f};
  const json::Value written = json::to_value(look);
  json::Array items;
  for (const std::string_view key : json::shape<core::scene::FaceLook>.keys) {
    const json::Value* value = written.if_object()->find(key);
    items.push_back(value ? *value : json::Value());
  }
  return json::to_text(json::Value(std::move(items)));
}

}  // namespace core_test
