/*
 * Converts a layout to and from JSON text, dropping unknown sections on reading.
 */
#include "windows/layout.hpp"

#include "json/read.hpp"
#include "json/write_record.hpp"
#include "windows/sections.hpp"

namespace windows {

std::optional<Layout> Layout::parse(std::string_view text) {
  auto layout = json::read<Layout>(text);
  if (!layout) return std::nullopt;
  std::vector<std::string> popped;
  // Only neighbours are compared: "deck", "deck", "chat" loses one "deck", while "deck", "chat",
  // "deck" keeps both.
  for (std::string& section : layout->popped)
    if (is_section(section) && (popped.empty() || popped.back() != section)) popped.push_back(std::move(section));
  layout->popped = std::move(popped);
  return std::move(*layout);
}

std::string Layout::to_text() const { return json::write(*this, json::Style::Pretty); }

}  // namespace windows
