/*
 * Reads stage settings from JSON text and writes parts of them back as JSON. The built-in defaults
 * take the same reading path as a user's text, but a failure there ends in a panic instead of a
 * returned error.
 */
#include "stage_overlay/documents.hpp"

#include "base/panic.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace stage_overlay::model {
namespace detail {
extern const std::string_view kDefaultDocument;
}  // namespace detail

// Accepts just the form `{"name": null}`: one key, whose null value carries nothing, so the key
// alone selects the kind.
std::optional<Kind> KindCodec::named_unit(const json::Object& object) {
  if (object.size() != 1 || !object[0].value.is_null()) return std::nullopt;
  return Kind::named(object[0].key);
}

std::string_view default_document() { return detail::kDefaultDocument; }

StageSettings default_settings() {
  auto settings = read_settings(default_document());
  if (!settings) base::panic("stage-default.json is valid JSON");
  return std::move(*settings);
}

std::expected<StageSettings, json::Error> read_settings(std::string_view text) {
  return json::read<StageSettings>(text, json::kTextRoad);
}

std::string element_text(const Element& element) { return json::write(element, json::Style::Compact); }

json::Value layout_value(const OverlayLayout& layout) { return json::to_value(layout); }

}  // namespace stage_overlay::model
