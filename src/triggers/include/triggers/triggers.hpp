#pragma once
// The trigger registry: every publisher's list of items, found by id or alias.
// Publishers (the front end under owners of its choosing, the live keys under
// their own) replace their list as a whole; the registry lives in memory only.
#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "triggers/records.hpp"

namespace triggers {

inline constexpr std::size_t kMaxPublishers = 16;
inline constexpr std::size_t kMaxItems = 500;

// The publishers in the order each first published; none holds an empty list.
struct Registry {
  struct Publisher {
    std::string owner;  // stored as sent
    std::vector<Trigger> items;
  };
  std::vector<Publisher> publishers;
};

// The managed registry: one lock around the publishers, never held while an
// event goes out or an item runs.
class Triggers {
 public:
  // Replaces the owner's list (an empty one removes it), all or nothing: on a
  // refusal the registry is untouched and the message says the first check
  // that failed. Otherwise true when the registry now differs.
  std::expected<bool, std::string> publish(const std::string& owner, std::vector<Trigger> items);

  // A copy of the item with this id, or else the first with this alias.
  std::optional<Trigger> lookup(std::string_view key) const;

  // Copies of every item: publishers in order, each one's items in order.
  std::vector<Trigger> list() const;

 private:
  mutable std::mutex lock_;
  Registry registry_;
};

// The length rule of one payload field: 1 to `max` characters, not blank.
std::optional<std::string> sized(std::string_view name, std::string_view value, std::size_t max);

}  // namespace triggers
