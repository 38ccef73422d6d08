/*
 * Counts an import reply into progress and picks the clips of a set-up that become powers.
 * power_items is the one place where that choice and its order are made: found takes its size for
 * the preview, and plan walks the same list to build the powers. Nothing here changes the set-up,
 * and the references handed out point into it, so it must outlive them.
 */
#include "battles/choose.hpp"

#include <algorithm>

namespace battles {
namespace {

const Item* first_clip(const std::vector<Item>& items, const std::string& from) {
  const auto found = std::ranges::find_if(items, [&](const Item& item) { return !item.sound && item.from == from; });
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

Step step_of(const Page& page) {
  // Only entries that survived reading count: 3 items, one of them without an id, and 5 remaining
  // give total 8, copied 2 and one failed name.
  Step step{.total = page.items.size() + page.remaining, .remaining = page.remaining};
  for (const Copied& entry : page.items) {
    if (entry.id) ++step.copied;
    else step.failed.push_back(entry.name);
  }
  return step;
}

std::vector<std::reference_wrapper<const Item>> power_items(const Setup& setup) {
  std::vector<std::reference_wrapper<const Item>> chosen;
  if (!setup.deck) {
    for (const auto* list : {&setup.own, &setup.shared})
      for (const Item& item : *list)
        if (!item.sound) chosen.push_back(item);
    return chosen;
  }
  std::vector<const Key*> keys;
  for (const Key& key : setup.deck->keys) keys.push_back(&key);
  // Stable, so keys that share an index keep the order in which the layout lists them.
  std::ranges::stable_sort(keys, {}, [](const Key* key) { return key->index; });
  for (const Key* key : keys) {
    const Item* item = first_clip(setup.own, key->target);
    if (!item) item = first_clip(setup.shared, key->target);
    if (!item) continue;
    // Two keys on one clip give one power, placed by the lower index; plan later points both keys
    // at it.
    if (std::ranges::any_of(chosen, [&](const Item& listed) { return listed.from == item->from; })) continue;
    chosen.push_back(*item);
  }
  return chosen;
}

Found found(const Setup& setup) {
  Found preview{.linked = setup.linked,
                .reconnect = setup.reconnect,
                .powers = std::min(power_items(setup).size(), kMaxPowers),
                .layout = setup.deck && !setup.deck->keys.empty(),
                .not_brought = setup.not_brought};
  // Counts whole lists, whatever the layout names: with 10 clips and keys on 2 of them, powers is
  // 2 and videos 10.
  for (const auto* list : {&setup.own, &setup.shared})
    for (const Item& item : *list) ++(item.sound ? preview.sounds : preview.videos);
  return preview;
}

}  // namespace battles
