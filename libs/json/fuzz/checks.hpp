#pragma once
// Properties every input must keep, shared by the libFuzzer targets and the
// regression test that replays the committed corpus. Each gives an empty text
// when the property holds, otherwise what broke.
#include <string>
#include <string_view>

#include "../tests/records.hpp"

namespace json_fuzz {

// Parsing never depends on the key settings except for refused repeats, and a
// parsed tree written in either style parses back to the same tree.
inline std::string check_parse(std::string_view text) {
  const json::ParseOptions settings[] = {json::ParseOptions{}, json::kSortedTree, json::kBufferedTree};
  std::string first_error;
  bool first_ok = false;
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    const auto tree = json::parse(text, settings[i]);
    if (i == 0) {
      first_ok = tree.has_value();
      if (!tree) first_error = tree.error().message;
    } else if (tree.has_value() != first_ok || (!tree && tree.error().message != first_error)) {
      return "key settings changed the outcome of parsing";
    }
    if (!tree) continue;
    for (json::Style style : {json::Style::Compact, json::Style::Pretty}) {
      const std::string written = json::to_text(*tree, style);
      const auto again = json::parse(written, settings[i]);
      if (!again) return "written text does not parse: " + again.error().message + "\n" + written;
      if (!(*again == *tree)) return "written text parses to another tree\n" + written + "\n" + json::to_text(*again, style);
    }
  }
  return {};
}

// Straight text with sorted kept values and a sorted tree read the same record
// (unless the record keeps unknown keys in document order), and a record that
// was read writes text that reads back to the same text.
template <typename T>
std::string check_record(std::string_view text, bool same_from_tree = true) {
  const auto direct = json::read<T>(text, json::kSceneTextRoad);
  const auto tree = json::read<T>(text, json::kTreeRoad);
  (void)json::read<T>(text, json::kBufferRoad);
  (void)json::read<T>(text);
  if (!direct) return {};
  if (!tree) return "read from text but not from its tree: " + tree.error().message;
  if (same_from_tree && !(*tree == *direct)) return "text and tree give different records";
  // Written text is a fixed point: reading it and writing again gives it back
  // (codecs may fold values together, such as an empty text written as null).
  const std::string written = json::write(*direct);
  const auto back = json::read<T>(written, json::kSceneTextRoad);
  // An infinite float (1e39 read as f32) is written as null, which no float
  // key accepts: the one record that may not read back.
  if (!back && back.error().message.starts_with("invalid type: null, expected f")) return {};
  if (!back) return "written record does not read back: " + back.error().message + "\n" + written;
  if (json::write(*back) != written) return "written record reads back different\n" + written;
  return {};
}

inline std::string check_records(std::string_view text) {
  for (const std::string& failure : {check_record<fixture::Probe>(text), check_record<std::vector<fixture::Element>>(text),
                                     check_record<fixture::Settings>(text), check_record<fixture::Widget>(text, false)})
    if (!failure.empty()) return failure;
  return {};
}

}  // namespace json_fuzz
