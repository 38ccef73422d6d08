/*
 * Reads the text of gear.json into a checked list of pieces. The text is parsed, the list is found
 * in one of its accepted shapes, and each entry then gets a name, covers, behaviours and a file.
 * The first problem ends the read with an error, so a caller gets either the full list, with at
 * least one piece and no repeated name, or no pieces.
 */
#include "render/detail/gear/pieces.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fmt/format.h>

#include "base/text.hpp"
#include "json/parse.hpp"

namespace render::gear {
namespace {

constexpr std::array<std::string_view, 6> kCovers{"mouth", "sides", "crown", "hover", "eyes", "full"};

const json::String* string_member(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value == nullptr ? nullptr : value->if_string();
}

// An existing key is overwritten, so the holder merged last wins. A missing or non-object
// "behaviours" changes nothing.
void merge_behaviours(const json::Object& holder, std::map<std::string, json::Value>& into) {
  const json::Value* value = holder.find("behaviours");
  const json::Object* members = value == nullptr ? nullptr : value->if_object();
  if (members == nullptr) return;
  for (const json::Member& member : *members) into.insert_or_assign(member.key, member.value);
}

// Accepts a single string or an array of strings. Values of other kinds are skipped without an
// error, and names are lowercased, so "Eyes" matches "eyes" in the later check.
std::vector<std::string> read_covers(const json::Object& piece) {
  std::vector<std::string> covers;
  const json::Value* value = piece.find("covers");
  if (value == nullptr) return covers;
  auto add = [&](const std::string& text) { covers.push_back(base::lowercase_unicode(text)); };
  if (const json::String* one = value->if_string()) add(*one);
  if (const json::Array* many = value->if_array()) {
    for (const json::Value& entry : *many) {
      if (const json::String* text = entry.if_string()) add(*text);
    }
  }
  return covers;
}

struct Entry {
  // Points into the parsed document, which must outlive the entry.
  const json::Value* value;
  std::string member_name;  // empty in the array form
};

// The list is the "pieces" member if the top level has one, otherwise the document itself. Either
// may be an array or an object keyed by piece name.
std::expected<std::vector<Entry>, std::string> list_entries(const json::Value& document) {
  const json::Value* list = &document;
  if (const json::Object* top = document.if_object(); top != nullptr && top->contains("pieces")) {
    list = top->find("pieces");
  }
  std::vector<Entry> entries;
  if (const json::Array* array = list->if_array()) {
    for (const json::Value& value : *array) entries.push_back({&value, {}});
  } else if (const json::Object* object = list->if_object()) {
    for (const json::Member& member : *object) entries.push_back({&member.value, member.key});
    // Sorting makes the piece order depend on the names and not on where members stand in the
    // object; the array form keeps its written order.
    std::ranges::stable_sort(entries, {}, &Entry::member_name);
  } else {
    return std::unexpected("gear.json: expected a list of pieces");
  }
  return entries;
}

}  // namespace

std::expected<std::vector<ManifestPiece>, std::string> read_gear_pieces(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(fmt::format("gear.json: {}", document.error().message));
  auto entries = list_entries(*document);
  if (!entries) return std::unexpected(entries.error());
  static const json::Object kEmpty;
  const json::Object* top = document->if_object();
  std::vector<ManifestPiece> pieces;
  for (const Entry& entry : *entries) {
    const json::Object* object = entry.value->if_object();
    // An entry that is not an object counts as one without fields. {"pieces": {"visor": null}}
    // therefore still gives a piece "visor" with the file "visor.glb", while a null in an array
    // has no name and fails.
    const json::Object& fields = object != nullptr ? *object : kEmpty;
    const json::String* file = string_member(fields, "file");
    if (file == nullptr) file = string_member(fields, "glb");
    ManifestPiece piece;
    if (const json::String* name = string_member(fields, "name")) {
      piece.name = *name;
    } else if (!entry.member_name.empty()) {
      piece.name = entry.member_name;
    } else if (file != nullptr) {
      // The last resort for a name is the file name without folder and extension: "a/visor.glb"
      // gives "visor".
      piece.name = base::to_valid_utf8(std::filesystem::path(*file).stem().native());
    } else {
      return std::unexpected("gear.json: a piece has neither name nor file");
    }
    piece.covers = read_covers(fields);
    for (const std::string& cover : piece.covers) {
      if (std::ranges::find(kCovers, cover) == kCovers.end()) {
        return std::unexpected(fmt::format("gear.json: piece {}: unknown cover {}", piece.name, cover));
      }
    }
    if (std::ranges::any_of(pieces, [&](const ManifestPiece& earlier) { return earlier.name == piece.name; })) {
      return std::unexpected(fmt::format("gear.json: piece {} listed twice", piece.name));
    }
    // The shared behaviours go in first so that the piece's own can replace them.
    if (top != nullptr) merge_behaviours(*top, piece.behaviours);
    merge_behaviours(fields, piece.behaviours);
    piece.file = file != nullptr ? std::string(*file) : fmt::format("{}.glb", piece.name);
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) return std::unexpected("gear.json: no pieces");
  return pieces;
}

}  // namespace render::gear
