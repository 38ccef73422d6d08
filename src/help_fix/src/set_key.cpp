/*
 * Reads and edits JSON documents by dotted keys such as "music.level". Keys are split at the dots
 * and followed through objects only, so an array or scalar on the way ends the search.
 * `missing_parent` has to be asked before `set_key`, which creates the objects it reports; given
 * that same name later, `remove_if_hollow` takes the object away again if nothing has been put in
 * it.
 */
#include <algorithm>
#include <utility>

#include "drop_last.hpp"
#include "help_fix/data.hpp"

namespace help_fix::data {
namespace {

// The views point into `key`, which must outlive them; `missing_parent` also relies on that. There
// is at least one part: "a.b" gives "a" and "b", and "" gives one empty part.
std::vector<std::string_view> parts_of(std::string_view key) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = key.find('.', start);
    parts.push_back(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Removes `key`; the last member moves into its place.
void remove_member(json::Object& object, std::string_view key) {
  const auto at = std::ranges::find_if(object, [&](const json::Member& m) { return m.key.view() == key; });
  if (at == object.end()) return;
  const auto last = object.end() - 1;
  // Only the end can be dropped, so member order is not kept: taking "a" from a, b, c leaves c, b.
  if (at != last) std::swap(*at, *last);
  drop_last(object);
}

// An object with nothing but hollow objects inside is hollow too, so {} and {"a":{}} are, while
// null and [] are not.
bool hollow(const json::Value& value) {
  const json::Object* object = value.if_object();
  return object && std::ranges::all_of(*object, [](const json::Member& m) { return hollow(m.value); });
}

}  // namespace

const json::Value* find_key(const json::Value& document, std::string_view key) {
  const json::Value* at = &document;
  for (std::string_view part : parts_of(key)) {
    const json::Object* object = at->if_object();
    at = object ? object->find(part) : nullptr;
    if (!at) return nullptr;
  }
  return at;
}

bool set_key(json::Value& document, std::string_view key, std::optional<json::Value> value) {
  const std::vector<std::string_view> parts = parts_of(key);
  json::Value* at = &document;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    json::Object* object = at->if_object();
    // Reached only before the first object is created, since created ones are objects; false
    // therefore means an unchanged document.
    if (!object) return false;
    json::Value* next = object->find(parts[i]);
    at = next ? next : &object->set(json::String(parts[i]), json::Object());
  }
  json::Object* object = at->if_object();
  if (!object) return false;
  if (value) object->set(json::String(parts.back()), std::move(*value));
  else remove_member(*object, parts.back());
  return true;
}

std::optional<std::string> missing_parent(const json::Value& document, std::string_view key) {
  const std::vector<std::string_view> parts = parts_of(key);
  const json::Value* at = &document;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const json::Object* object = at->if_object();
    at = object ? object->find(parts[i]) : nullptr;
    // The pointer difference gives the length of the key up to this part: for "a.b.c" with only
    // "a" present it is 2 + 1, giving "a.b".
    if (!at) return std::string(key.substr(0, parts[i].data() + parts[i].size() - key.data()));
  }
  return std::nullopt;
}

bool remove_if_hollow(json::Value& document, std::string_view key) {
  const std::size_t dot = key.rfind('.');
  json::Value* parent = dot == std::string_view::npos ? &document
                                                      : const_cast<json::Value*>(find_key(document, key.substr(0, dot)));
  json::Object* object = parent ? parent->if_object() : nullptr;
  // For a key without a dot, npos + 1 wraps to 0 and the whole key is looked up.
  const json::Value* value = object ? object->find(key.substr(dot + 1)) : nullptr;
  // A key that is already gone counts as removed.
  if (!value) return true;
  if (!hollow(*value)) return false;
  remove_member(*object, key.substr(dot + 1));
  return true;
}

}  // namespace help_fix::data
