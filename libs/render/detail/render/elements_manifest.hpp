#pragma once
// The piece list of an elements manifest (facial elements and flyers): each
// piece's name, file, behaviour overrides and how it moves. Stands in for the
// visual elements' manifest reader until it is built: it reads a "pieces"
// array (or a bare array) of objects with "name", optional "file" (else
// "{name}.glb"), "kind", "axis", "pitch" and "behaviours".
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace render::visuals::elements {

// "fly", "float" and "shield" pieces fly freely, "attach" pieces stay on the
// head, "chain" pieces hang in a chain; a piece listed among the eyes is an eye.
enum class ElementKind : std::uint8_t { Free, Attached, Chain, Eye };

struct ElementInfo {
  ElementKind kind = ElementKind::Free;
  std::optional<std::array<float, 3>> axis;
  std::optional<float> number;  // a chain's pitch
  friend bool operator==(const ElementInfo&, const ElementInfo&) = default;
};

struct ElementPiece {
  std::string name;
  std::string file;  // relative to the manifest's folder
  std::map<std::string, json::Value> behaviours;
  ElementInfo info;
};

// Fails with "elements.json: …": a syntax error, a piece listed twice, an
// unknown kind, a chain without a pitch.
std::expected<std::vector<ElementPiece>, std::string> read_elements_manifest(std::string_view text,
                                                                             std::span<const std::string> eyes);

}  // namespace render::visuals::elements
