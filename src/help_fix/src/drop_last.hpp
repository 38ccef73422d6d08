#pragma once
// Removing an object's last member: the JSON object offers no removal, so the
// others move into a new object of the same key order.
#include <utility>

#include "json/value.hpp"

namespace help_fix::data {

inline void drop_last(json::Object& object) {
  if (object.empty()) return;
  json::Object rest(object.order());
  auto last = object.end() - 1;
  for (auto it = object.begin(); it != last; ++it) rest.append(std::move(it->key), std::move(it->value));
  object = std::move(rest);
}

}  // namespace help_fix::data
