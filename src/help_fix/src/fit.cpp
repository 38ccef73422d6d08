/*
 * Shrinks a JSON value by dropping members one at a time until its compact text is short enough.
 * `read` scrubs the value and hands it to `fit`, which repeats three steps: `biggest` walks the
 * tree for the container with the most direct members, `follow` turns the path found into a
 * pointer that can be written through, and `remove_last` drops that container's last member and
 * tells the bytes saved. A value that was cut leaves with a "truncated" member.
 */
#include <utility>

#include "help_fix/data.hpp"
#include "drop_last.hpp"
#include "json/write.hpp"

namespace help_fix::data {
namespace {

// Empty containers are passed over, so the one chosen has a member to remove. On a tie the deeper
// or later one wins: in {"a":[1,2,3],"b":0,"c":0} both hold three, and the inner array is cut
// before the object around it.
void consider(std::size_t members, const std::vector<Step>& path, std::optional<Container>& best) {
  if (members == 0) return;
  if (!best || members > best->members || (members == best->members && path.size() >= best->path.size()))
    best = Container{members, path};
}

// `path` is shared by the whole walk: each push is undone after its child, so it spells the way
// from the top to `value` at each call.
void walk(const json::Value& value, std::vector<Step>& path, std::optional<Container>& best) {
  if (const json::Array* items = value.if_array()) {
    consider(items->size(), path, best);
    for (std::size_t i = 0; i < items->size(); ++i) {
      path.emplace_back(i);
      walk((*items)[i], path, best);
      path.pop_back();
    }
  } else if (const json::Object* members = value.if_object()) {
    consider(members->size(), path, best);
    for (const json::Member& member : *members) {
      path.emplace_back(std::string(member.key.view()));
      walk(member.value, path, best);
      path.pop_back();
    }
  }
}

json::Value* follow(json::Value& top, const std::vector<Step>& path) {
  json::Value* at = &top;
  for (const Step& step : path) {
    if (const std::size_t* index = std::get_if<std::size_t>(&step)) {
      json::Array* items = at->if_array();
      if (!items || *index >= items->size()) return nullptr;
      at = &(*items)[*index];
    } else {
      json::Object* members = at->if_object();
      at = members ? members->find(std::get<std::string>(step)) : nullptr;
      if (!at) return nullptr;
    }
  }
  return at;
}

// Removes the container's last member and gives how many bytes of compact
// JSON that took away (its separator included); none when there is none.
std::optional<std::size_t> remove_last(json::Value& container) {
  if (json::Array* items = container.if_array(); items && !items->empty()) {
    const std::size_t gone = size(items->back()) + (items->size() > 1 ? 1 : 0);
    items->pop_back();
    return gone;
  }
  if (json::Object* members = container.if_object(); members && !members->empty()) {
    // `last` refers into the object, so its size is taken before the drop. In {"a":1,"b":20} the
    // last member takes 3 + 1 + 2 + 1 = 7 of the 14 bytes.
    const json::Member& last = (*members)[members->size() - 1];
    std::string key;
    json::append_quoted(key, last.key.view());
    const std::size_t gone = key.size() + 1 + size(last.value) + (members->size() > 1 ? 1 : 0);
    drop_last(*members);
    return gone;
  }
  return std::nullopt;
}

json::Value only_marker() {
  json::Object marker;
  marker.set("truncated", true);
  return marker;
}

// An array or scalar has no place for the flag, so it moves under "value" in a new object.
json::Value marked(json::Value value) {
  if (json::Object* members = value.if_object()) {
    members->set("truncated", true);
    return value;
  }
  json::Object wrapped;
  wrapped.set("value", std::move(value));
  wrapped.set("truncated", true);
  return wrapped;
}

}  // namespace

std::size_t size(const json::Value& value) { return json::to_text(value).size(); }

std::optional<Container> biggest(const json::Value& value) {
  std::optional<Container> best;
  std::vector<Step> path;
  walk(value, path, best);
  return best;
}

// The value is measured once; each removal takes off exactly the bytes of the
// member and its separator, so the running count is the compact size.
json::Value fit(json::Value value) {
  std::size_t bytes = size(value);
  if (bytes <= kAnswerBytes) return value;
  while (bytes > kCutBytes) {
    // Searched again on each turn, since a removal can make another container the largest.
    const std::optional<Container> target = biggest(value);
    json::Value* container = target ? follow(value, target->path) : nullptr;
    const std::optional<std::size_t> gone = container ? remove_last(*container) : std::nullopt;
    // Reached when no container has a member left, as with one long string.
    if (!gone) return only_marker();
    bytes -= *gone;
  }
  return marked(std::move(value));
}

json::Value read(json::Value value) { return fit(scrub_value(std::move(value))); }

}  // namespace help_fix::data
