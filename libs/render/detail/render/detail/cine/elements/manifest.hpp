#pragma once
// The piece list of an elements manifest ("elements.json", facial elements
// and flyers): each piece's name, file, kind, triangle budget, pivot, chain
// pitch and behaviour entries, in file order.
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

namespace render::cine::elements {

// The codes are the rig's and the drawing's.
enum class Kind : std::uint8_t { Attached = 0, Floating = 1, Eye = 2, Chain = 3 };

// What the element rigs read of a piece besides its mesh.
struct ElementInfo {
  Kind kind = Kind::Attached;
  std::uint32_t tris = 0;  // triangle budget
  std::optional<std::array<float, 3>> pivot;
  std::optional<float> pitch;  // a chain's link pitch, only when given above 0
  friend bool operator==(const ElementInfo&, const ElementInfo&) = default;
};

struct ElementPiece {
  std::string name;
  std::string file;  // relative to the manifest's folder
  std::map<std::string, json::Value> behaviours;  // the top-level entries under the piece's own
  ElementInfo info;
};

// Three numbers of a JSON array as (x, y, z); none for anything else.
std::optional<std::array<float, 3>> read_vec3(const json::Value& value);

// The pieces in manifest order; a piece named in `eyes` is an eye. Fails with
// the first of "elements.json: {parser message}", "elements.json: expected a
// list of pieces", "elements.json: a piece has neither name nor file",
// "elements.json: piece {} listed twice", "elements.json: piece {}: unknown
// kind {}", "elements.json: chain {} needs a pitch".
std::expected<std::vector<ElementPiece>, std::string> read_elements_manifest(std::string_view text,
                                                                             std::span<const std::string> eyes);

}  // namespace render::cine::elements
