// The facial elements' defaults, value-tree reader and writer.
#include "core/elements.hpp"

#include <utility>

#include "json/read.hpp"
#include "json/write_record.hpp"

namespace show_core::elements {

std::string automatic() { return "auto"; }

std::map<std::string, float> piece_scale() { return {{"crystal_tree", 1.75f}, {"lotus_bloom", 1.75f}}; }

std::vector<std::string> anchored() { return {"shield_hex", "shield_riot", "shield_petal", "shield_grid"}; }

std::vector<std::string> eye_names() { return {"drone_orbs"}; }

std::expected<std::unique_ptr<Elements>, json::Error> elements_from_value(const json::Value& value) {
  auto elements = json::read<Elements>(value);
  if (!elements) return std::unexpected(std::move(elements.error()));
  return std::make_unique<Elements>(*std::move(elements));
}

json::Value write_elements(const Elements& elements) { return json::to_value(elements); }

}  // namespace show_core::elements
