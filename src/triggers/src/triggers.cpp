/*
 * Checks and stores the publishers' lists and answers lookups from them. Publishing tests the
 * whole new list before it touches the registry, which is what makes a refusal leave no trace. The
 * checks return an optional message, empty when the value passes, so they chain by returning the
 * first one set. One mutex covers publish, lookup and list, and readers get copies that stay valid
 * after it is released.
 */
#include "triggers/triggers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "base/text.hpp"

namespace triggers {
namespace {

// True for an empty value as well, since all_of holds over nothing.
bool blank(std::string_view value) {
  const auto all = base::scalars(value);
  return std::ranges::all_of(all, [](const base::Scalar& s) { return base::is_white_space(s.code); });
}

// `min` to `max` characters; with `min` 1 also not blank.
std::optional<std::string> within(std::string_view name, std::string_view value, std::size_t min, std::size_t max) {
  const std::size_t count = base::scalar_count(value);
  // A blank value gets the same message as one of the wrong length: a label of three spaces has a
  // count of 3, within 1 to 16, yet is refused with "label must be 1 to 16 characters".
  if (count >= min && count <= max && (min == 0 || !blank(value))) return std::nullopt;
  return fmt::format("{} must be {} to {} characters", name, min, max);
}

// The payload of the item's own run, when it has one to test.
std::optional<std::string> run_payload(const Run& run) {
  struct Check {
    std::optional<std::string> operator()(const run::Sound& s) const { return sized("sound url", s.url, 2048); }
    std::optional<std::string> operator()(const run::Video& v) const { return sized("video id", v.id, 128); }
    std::optional<std::string> operator()(const run::Source& s) const { return sized("source id", s.id, 128); }
    std::optional<std::string> operator()(const run::Event&) const { return std::nullopt; }
    // The same visitor goes one level down, which is why it has overloads for the live actions
    // too.
    std::optional<std::string> operator()(const run::Live& l) const { return std::visit(*this, l.action); }
    std::optional<std::string> operator()(const live::Cue& c) const { return sized("live id", c.id, 128); }
    std::optional<std::string> operator()(const live::Rule& r) const { return sized("live id", r.id, 128); }
    std::optional<std::string> operator()(const live::Follow& f) const { return source(f.source); }
    std::optional<std::string> operator()(const live::Green& g) const { return source(g.source); }
    std::optional<std::string> operator()(const live::BeatFx&) const { return std::nullopt; }
    std::optional<std::string> operator()(const live::Show& s) const { return sized("show key", s.key, 128); }
    static std::optional<std::string> source(const std::optional<std::string>& id) {
      // No source passes untested, but a source that is present and empty is refused.
      return id ? sized("source id", *id, 128) : std::nullopt;
    }
  };
  return std::visit(Check{}, run);
}

// The field tests of one item, in their order; the first failure.
std::optional<std::string> item_fields(const Trigger& item) {
  if (auto m = sized("id", item.id, 128)) return m;
  if (auto m = sized("label", item.label, 16)) return m;
  // The minimum of 0 lets the icon be empty, and also lets it be blank.
  if (auto m = within("icon", item.icon, 0, 32)) return m;
  if (auto m = sized("group", item.group, 32)) return m;
  if (item.aliases.size() > 8) return fmt::format("at most {} aliases per item", 8);
  for (const std::string& alias : item.aliases)
    if (auto m = sized("alias", alias, 128)) return m;
  return run_payload(item.run);
}

}  // namespace

std::optional<std::string> sized(std::string_view name, std::string_view value, std::size_t max) {
  return within(name, value, 1, max);
}

std::expected<bool, std::string> Triggers::publish(const std::string& owner, std::vector<Trigger> items) {
  // Held from the first check to the change, so no other publisher can take an id in between.
  std::lock_guard guard(lock_);
  if (auto m = sized("owner", owner, 32)) return std::unexpected(std::move(*m));
  if (items.size() > kMaxItems)
    return std::unexpected(fmt::format("too many items: {} sent, {} is the most", items.size(), kMaxItems));

  auto& publishers = registry_.publishers;
  // Stays valid through the checks because publishers is not modified until one of the branches
  // below.
  const auto found = std::ranges::find(publishers, owner, &Registry::Publisher::owner);

  // The views point into the ids in items, so items must not be moved or changed until the loop is
  // done.
  std::unordered_set<std::string_view> seen;
  for (const Trigger& item : items) {
    if (auto m = item_fields(item)) return std::unexpected(fmt::format("item \"{}\": {}", item.id, *m));
    if (!seen.insert(item.id).second) return std::unexpected(fmt::format("item \"{}\" is listed twice", item.id));
    for (auto p = publishers.begin(); p != publishers.end(); ++p) {
      // The owner's own old list is about to be replaced, so its ids may be used again.
      if (p == found) continue;
      if (std::ranges::find(p->items, item.id, &Trigger::id) != p->items.end())
        return std::unexpected(fmt::format("item \"{}\" belongs to another publisher", item.id));
    }
  }

  if (items.empty()) {
    // Removing a list that was never there changes nothing, so no event follows.
    if (found == publishers.end()) return false;
    // An owner that publishes again after this is appended at the end and loses its earlier place
    // in the lookup order.
    publishers.erase(found);
    return true;
  }
  if (found != publishers.end()) {
    // The comparison includes order: the same items rearranged count as a change.
    if (found->items == items) return false;
    // Replaced in place, so the publisher keeps its position.
    found->items = std::move(items);
    return true;
  }
  // Tested only for a new owner: with 16 publishers a seventeenth is refused, while the 16 can
  // still replace their lists.
  if (publishers.size() >= kMaxPublishers)
    return std::unexpected(fmt::format("too many publishers: {} is the most", kMaxPublishers));
  publishers.push_back({owner, std::move(items)});
  return true;
}

std::optional<Trigger> Triggers::lookup(std::string_view key) const {
  std::lock_guard guard(lock_);
  for (const auto& publisher : registry_.publishers)
    for (const Trigger& item : publisher.items)
      if (item.id == key) return item;
  // A second pass, so that an id anywhere wins over an alias. If the first publisher has an item
  // with alias "x" and the second an item with id "x", the key "x" gives the second.
  for (const auto& publisher : registry_.publishers)
    for (const Trigger& item : publisher.items)
      if (std::ranges::find(item.aliases, key) != item.aliases.end()) return item;
  return std::nullopt;
}

std::vector<Trigger> Triggers::list() const {
  std::lock_guard guard(lock_);
  std::vector<Trigger> all;
  for (const auto& publisher : registry_.publishers) all.insert(all.end(), publisher.items.begin(), publisher.items.end());
  return all;
}

}  // namespace triggers
