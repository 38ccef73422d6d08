/*
 * Turns names, handles and avatars of a battle side into display strings, and measures or trims
 * UTF-8 text by character instead of by byte. A side is described by its hosts when it has some
 * and otherwise by the team itself; a missing side gives empty results.
 */
#include "renderer/battle3d/battle_labels.hpp"

#include <algorithm>

namespace renderer::battle3d {

// The name wins; otherwise the handle is shown with exactly one @, so "@@ann" and "ann" both give
// "@ann". A handle that is empty or only @ signs gives an empty label.
std::string person_label(std::string_view name, std::string_view handle) {
  if (!name.empty()) return std::string(name);
  const std::size_t start = handle.find_first_not_of('@');
  if (start == std::string_view::npos) return {};
  return "@" + std::string(handle.substr(start));
}

std::string side_title(const stage_overlay::model::Team* team) {
  if (!team) return {};
  const auto hosts = team->team_hosts();
  if (hosts.empty()) return person_label(team->name, team->handle);
  std::vector<std::string> labels;
  for (const auto* host : hosts) labels.push_back(person_label(host->name, host->handle));
  return stage_overlay::model::join_names(labels);
}

std::vector<std::string> side_avatars(const stage_overlay::model::Team* team) {
  if (!team) return {};
  const auto hosts = team->team_hosts();
  if (hosts.empty()) return {team->avatar};
  std::vector<std::string> avatars;
  for (const auto* host : hosts) avatars.push_back(host->avatar);
  return avatars;
}

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte letter counts once.
std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

// The limit applies to kept characters; dropped control characters do not use it up, so "a\nb"
// with limit 2 gives "ab".
std::string cleaned(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < limit;) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // substr stops at the end of the text, so a sequence cut short there yields a shorter piece,
    // and i then passes the end and closes the loop.
    const std::string_view character = text.substr(i, length);
    i += length;
    // Besides the ASCII controls this catches U+0080 to U+009F, which UTF-8 writes as C2 followed
    // by a byte below A0.
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (lead == 0xC2 && character.size() == 2 && static_cast<unsigned char>(character[1]) < 0xA0);
    if (control) continue;
    out += character;
    ++kept;
  }
  return out;
}

}  // namespace renderer::battle3d
