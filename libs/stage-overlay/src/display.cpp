/*
 * Gives connected displays their ids and picks which display a stored name stands for when several
 * share it. Repeated names are told apart by a `#N` suffix counted in list order, and the lookup
 * reads that suffix back. Neither function keeps state, so the result depends only on the list
 * passed in and its order.
 */
#include "stage_overlay/display.hpp"

#include <charconv>
#include <cstdint>
#include <fmt/format.h>

namespace stage_overlay::display {
namespace {

// `id` is `stored`, or `stored#N` with N a decimal number (one leading "+"
// allowed) that fits 32 bits.
bool same_display_name(std::string_view id, std::string_view stored) {
  if (!id.starts_with(stored)) return false;
  std::string_view rest = id.substr(stored.size());
  if (rest.empty()) return true;
  if (rest.front() != '#') return false;
  rest.remove_prefix(1);
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return false;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // Both checks are needed: `ec` rejects a number beyond 32 bits, `end` rejects trailing text such
  // as `#2x`.
  return ec == std::errc{} && end == rest.data() + rest.size();
}

}  // namespace

std::vector<std::string> assign_ids(std::span<const std::optional<std::string>> names) {
  std::vector<std::string> bases;
  bases.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    bases.push_back(names[i] && !names[i]->empty() ? *names[i] : fmt::format("display-{}", i));
  std::vector<std::string> ids;
  ids.reserve(names.size());
  for (std::size_t i = 0; i < bases.size(); ++i) {
    std::size_t earlier = 0;
    // Counts equal names before this one: "Wall", none, "Wall" become "Wall", "display-1",
    // "Wall#2".
    for (std::size_t j = 0; j < i; ++j) earlier += bases[j] == bases[i];
    ids.push_back(earlier == 0 ? bases[i] : fmt::format("{}#{}", bases[i], earlier + 1));
  }
  return ids;
}

std::optional<std::string> legacy_display(std::string_view stored, std::span<const Connected> displays) {
  std::vector<const Connected*> matching;
  for (const Connected& d : displays)
    if (same_display_name(d.id, stored)) matching.push_back(&d);
  if (matching.size() < 2) return std::nullopt;
  for (const Connected* d : matching) {
    if (d->primary) continue;
    // Only the first non-primary match decides; if it already carries the stored id, there is
    // nothing to change.
    if (d->id == stored) return std::nullopt;
    return d->id;
  }
  return std::nullopt;
}

}  // namespace stage_overlay::display
