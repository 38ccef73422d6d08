/*
 * Converts names between label lists and dotted text, and compares them ignoring ASCII case.
 * Escaping lets a label contain dots, and key_of builds on that text so that equal names share one
 * key.
 */
#include <algorithm>

#include "mdns/message.hpp"

namespace mdns {
namespace {

// Touches ASCII letters only and ignores the locale, so the bytes of UTF-8 labels pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool label_equal(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string Name::to_text() const {
  std::string out;
  for (const auto& label : labels) {
    for (char c : label) {
      if (c == '.' || c == '\\') out += '\\';
      out += c;
    }
    out += '.';
  }
  return out.empty() ? "." : out;
}

// The final dot is optional and an empty label, as in "a..b", is refused. "My\.Printer.local"
// gives the labels "My.Printer" and "local".
std::optional<Name> Name::from_text(std::string_view text) {
  Name name;
  if (text == ".") return name;
  std::string label;
  bool escaped = false;
  for (char c : text) {
    if (escaped) {
      label += c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '.') {
      if (label.empty()) return std::nullopt;
      name.labels.push_back(std::move(label));
      // A moved-from string has unspecified content, so it is emptied before the next label.
      label.clear();
    } else {
      label += c;
    }
  }
  if (escaped) return std::nullopt;
  if (!label.empty()) name.labels.push_back(std::move(label));
  return name;
}

bool operator==(const Name& a, const Name& b) { return std::ranges::equal(a.labels, b.labels, label_equal); }

bool Name::ends_with(const Name& suffix) const {
  // std::equal takes its length from the suffix alone and would run past a shorter name.
  if (suffix.labels.size() > labels.size()) return false;
  return std::equal(suffix.labels.rbegin(), suffix.labels.rend(), labels.rbegin(), label_equal);
}

std::string key_of(const Name& name) {
  std::string text = name.to_text();
  std::ranges::transform(text, text.begin(), lower);
  return text;
}

}  // namespace mdns
