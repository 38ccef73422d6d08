/*
 * Searches a parsed JSON scene for the first string that reads as a path out of its package: one
 * that starts with a slash or a drive letter, or has ".." as a component. scene_outside_path picks
 * the values to search, find_outside goes through each depth first, and names_outside_path judges
 * one string by its text, without the disk.
 */
#include "renderer/world/outside_path.hpp"

#include <algorithm>
#include <cctype>

namespace renderer::world {
namespace {

// The pointer leads into the document and lasts no longer than it. Member names are not searched.
const json::String* find_outside(const json::Value& value) {
  if (const json::String* text = value.if_string()) return names_outside_path(*text) ? text : nullptr;
  if (const json::Array* array = value.if_array()) {
    for (const json::Value& element : *array)
      if (const json::String* found = find_outside(element)) return found;
  } else if (const json::Object* object = value.if_object()) {
    for (const json::Member& member : *object)
      if (const json::String* found = find_outside(member.value)) return found;
  }
  return nullptr;
}

}  // namespace

bool names_outside_path(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '/' || text[0] == '\\') return true;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) return true;
  // Either slash ends a component, so "a\..\b" is found, while "a..b" is one component and passes.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("/\\", start), text.size());
    if (text.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::string> scene_outside_path(const json::Value& document) {
  const json::String* found = nullptr;
  if (const json::Object* object = document.if_object()) {
    for (const json::Member& member : *object) {
      if (member.key == "$schema") continue;
      if ((found = find_outside(member.value))) break;
    }
  } else if (const json::Array* array = document.if_array()) {
    // A scene in its array form holds "$schema" at place 0.
    for (std::size_t i = 1; i < array->size() && !found; ++i) found = find_outside((*array)[i]);
  } else {
    found = find_outside(document);
  }
  if (!found) return std::nullopt;
  return *found;
}

}  // namespace renderer::world
