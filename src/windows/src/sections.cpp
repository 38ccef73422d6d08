/*
 * Finds sections in the fixed table and maps their names to window labels and back.
 */
#include "windows/sections.hpp"

#include <algorithm>

namespace windows {

const Section* find_section(std::string_view name) {
  const auto found = std::ranges::find(kSections, name, &Section::name);
  return found == kSections.end() ? nullptr : &*found;
}

std::string popout_label(std::string_view section) { return std::string(kPopoutPrefix) + std::string(section); }

std::optional<std::string_view> popout_section(std::string_view label) {
  if (!label.starts_with(kPopoutPrefix)) return std::nullopt;
  // "pop-deck" gives "deck". The result points into label and must not outlive its characters.
  const std::string_view section = label.substr(kPopoutPrefix.size());
  if (!is_section(section)) return std::nullopt;
  return section;
}

}  // namespace windows
