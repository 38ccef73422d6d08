#pragma once
// The user's key layout as the runner reads it: each slot of a page becomes
// an empty key, a key whose trigger is gone, or an action key.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "streamdeck/records.hpp"
#include "streamdeck/shared.hpp"

namespace streamdeck::pages {

inline constexpr char kBack[] = "deck:back";
inline constexpr char kNext[] = "deck:next";

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
// The layout names an item that is no longer published.
struct Missing {
  std::string label;
  friend bool operator==(const Missing&, const Missing&) = default;
};
struct Key {
  std::string id;
  std::string label;
  std::optional<std::string> video;
  friend bool operator==(const Key&, const Key&) = default;
};
using UserKey = std::variant<Empty, Missing, Key>;

using Lookup = std::function<std::optional<Offer>(const std::string& trigger)>;

// Whether the id is one of the two paging keys.
bool is_paging(const std::string& id);

// Whether the pages hold any key other than the paging keys: only then is
// the user's layout shown instead of the automatic one.
bool has_actions(const std::vector<DeckLayoutPage>& pages);

// The `keys` keys of one page, each looked up among the published triggers.
std::vector<UserKey> user_keys(const DeckLayoutPage& page, std::size_t keys, const Lookup& lookup);

}  // namespace streamdeck::pages
