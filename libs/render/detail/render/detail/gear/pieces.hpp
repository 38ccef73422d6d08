#pragma once
// The piece list of a gear set's `gear.json`: which piece files the set
// holds, what each one covers and the behaviour overrides the manifest gives
// it. File paths stay as written; the caller resolves them against the
// manifest's folder.
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace render::gear {

struct ManifestPiece {
  std::string name;
  std::string file;
  std::vector<std::string> covers;             // lower case: mouth, sides, crown, hover, eyes, full
  std::map<std::string, json::Value> behaviours;  // the set's own, overlaid by the piece's
};

// The pieces in list order: an array in array order, an object in the byte
// order of its member names. Fails with a "gear.json: …" message.
std::expected<std::vector<ManifestPiece>, std::string> read_gear_pieces(std::string_view text);

}  // namespace render::gear
