/*
 * Turns a layout page into what each key shows, and tells paging keys from keys that act.
 */
#include "streamdeck/pages.hpp"

#include <algorithm>

namespace streamdeck::pages {

bool is_paging(const std::string& id) { return id == kBack || id == kNext; }

// Pages that hold only empty slots and paging keys count as having no actions.
bool has_actions(const std::vector<DeckLayoutPage>& pages) {
  return std::ranges::any_of(pages, [](const DeckLayoutPage& page) {
    return std::ranges::any_of(page.slots, [](const auto& slot) { return slot && !is_paging(slot->id); });
  });
}

std::vector<UserKey> user_keys(const DeckLayoutPage& page, std::size_t keys, const Lookup& lookup) {
  std::vector<UserKey> out;
  out.reserve(keys);
  for (std::size_t k = 0; k < keys; ++k) {
    // Keys past the end of the page's slots are treated as empty; slots beyond `keys` are ignored.
    const auto* slot = k < page.slots.size() && page.slots[k] ? &*page.slots[k] : nullptr;
    if (!slot) {
      out.emplace_back(Empty{});
    } else if (is_paging(slot->id)) {
      out.emplace_back(Key{slot->id, slot->name.empty() ? (slot->id == kBack ? "Back" : "Next") : slot->name, {}});
    } else if (const auto offer = lookup ? lookup(slot->id) : std::nullopt) {
      // A name set in the layout wins over the offer's own label.
      out.emplace_back(Key{slot->id, slot->name.empty() ? offer->label : slot->name, offer->video});
    } else {
      // An id that the lookup does not know, or a missing lookup, keeps its name.
      out.emplace_back(Missing{slot->name});
    }
  }
  return out;
}

}  // namespace streamdeck::pages
