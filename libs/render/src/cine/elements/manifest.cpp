/*
 * Turns the JSON text of a piece list into ElementPiece records, kept in list order. The reader
 * parses the document, locates the list, then settles each entry's name, kind and numbers through
 * small helpers that look up one key at a time. A missing or repeated name, an unknown kind or a
 * chain without a pitch ends the whole read with a message. A malformed optional number does not:
 * it becomes zero or no value.
 */
#include "render/detail/cine/elements/manifest.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "json/parse.hpp"
#include "render/detail/json_number.hpp"

namespace render::cine::elements {
namespace {

using Failure = std::unexpected<std::string>;

const json::Value* member(const json::Object& object, std::string_view key) { return object.find(key); }

// Null means either an absent key or a value that isn't a string, so callers treat the two alike.
const json::String* text_of(const json::Object& object, std::string_view key) {
  const json::Value* value = member(object, key);
  return value == nullptr ? nullptr : value->if_string();
}

std::string lower(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, whatever the locale; bytes of multi-byte characters pass through as
  // they are.
  std::ranges::transform(out, out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return out;
}

// The list the pieces are read from: "pieces", else "elements", else the document.
const json::Value& piece_list(const json::Value& document) {
  const json::Object* top = document.if_object();
  if (top == nullptr) return document;
  // The first key present wins even when its value is no array; the caller then reports the error
  // instead of trying "elements".
  if (const json::Value* pieces = member(*top, "pieces")) return *pieces;
  if (const json::Value* elements = member(*top, "elements")) return *elements;
  return document;
}

// An explicit name wins over the file. Otherwise "horn.glb" gives "horn", and a folder in the path
// stays part of the name.
std::optional<std::string> name_of(const json::Object& piece) {
  if (const json::String* name = text_of(piece, "name")) return std::string(name->view());
  const json::String* file = text_of(piece, "file");
  if (file == nullptr || !file->view().ends_with(".glb")) return std::nullopt;
  const std::string_view path = file->view();
  return std::string(path.substr(0, path.size() - 4));
}

bool marked_eye(const json::Object& piece) {
  const json::Value* eye = member(piece, "eye");
  if (eye == nullptr) return false;
  if (const bool* flag = eye->if_bool()) return *flag;
  // A flag that isn't a boolean may be a number: 1 marks an eye, 0.5 does not.
  const auto number = json_number(*eye);
  return number && *number > 0.5;
}

std::expected<Kind, std::string> kind_of(const json::Object& piece, const std::string& name,
                                         std::span<const std::string> eyes) {
  const json::String* given = text_of(piece, "kind");
  const std::string kind = given != nullptr ? lower(given->view()) : std::string();
  // The eye signs are tested before the kind is validated, so they override it: a "chain" with a
  // look_axis becomes an eye, and so does a piece whose kind would otherwise be rejected.
  if (std::ranges::find(eyes, name) != eyes.end() || kind.starts_with("eye") || marked_eye(piece) ||
      member(piece, "look_axis") != nullptr)
    return Kind::Eye;
  // The kind is also empty when the key is absent or not a string, which makes attached the
  // default.
  if (kind.empty() || kind == "attach") return Kind::Attached;
  if (kind == "fly" || kind == "float" || kind == "shield") return Kind::Floating;
  if (kind == "chain") return Kind::Chain;
  return Failure(fmt::format("elements.json: piece {}: unknown kind {}", name, kind));
}

// A non-negative whole number, capped at the u32 range; 0 for anything else.
std::uint32_t budget(const json::Value* value) {
  constexpr double kMost = std::numeric_limits<std::uint32_t>::max();
  const auto number = value == nullptr ? std::nullopt : json_number(*value);
  // Written as a negated comparison so that NaN is refused too. Infinity passes this line and
  // meets the cap below.
  if (!number || !(*number >= 0.0) || std::floor(*number) != *number) return 0;
  // The cap is tested before the cast because converting an out-of-range double is undefined.
  // 4294967296 becomes 4294967295, while 2.5 has already returned 0.
  return *number >= kMost ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(*number);
}

std::optional<float> pitch_of(const json::Value* value) {
  const auto number = value == nullptr ? std::nullopt : json_number(*value);
  if (!number || !(*number > 0.0)) return std::nullopt;
  return static_cast<float>(*number);
}

void add_behaviours(std::map<std::string, json::Value>& into, const json::Value* value) {
  const json::Object* entries = value == nullptr ? nullptr : value->if_object();
  if (entries == nullptr) return;
  // A later call replaces whole values key by key; nested objects are not merged.
  for (const json::Member& entry : *entries) into.insert_or_assign(entry.key, entry.value);
}

}  // namespace

// All or nothing: a list of another length, or one unreadable component, gives no vector at all.
std::optional<std::array<float, 3>> read_vec3(const json::Value& value) {
  const json::Array* items = value.if_array();
  if (items == nullptr || items->size() != 3) return std::nullopt;
  std::array<float, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto component = json_number((*items)[i]);
    if (!component) return std::nullopt;
    out[i] = static_cast<float>(*component);
  }
  return out;
}

std::expected<std::vector<ElementPiece>, std::string> read_elements_manifest(std::string_view text,
                                                                             std::span<const std::string> eyes) {
  auto document = json::parse(text);
  if (!document) return Failure(fmt::format("elements.json: {}", document.error().message));
  // This pointer and the shared behaviours below point into the parsed document, which must stay
  // alive through the loop.
  const json::Array* entries = piece_list(*document).if_array();
  if (entries == nullptr) return Failure("elements.json: expected a list of pieces");
  const json::Object* top = document->if_object();
  const json::Value* shared = top == nullptr ? nullptr : member(*top, "behaviours");
  std::vector<ElementPiece> pieces;
  for (const json::Value& entry : *entries) {
    static const json::Object kNoKeys;
    // An entry that is no object is read as one without keys, so it fails at the name check. The
    // empty object is static so the reference stays valid.
    const json::Object& object = entry.if_object() != nullptr ? *entry.if_object() : kNoKeys;
    auto name = name_of(object);
    if (!name) return Failure("elements.json: a piece has neither name nor file");
    // Compares the settled names, so a piece named "horn" collides with one that only gives the
    // file "horn.glb".
    if (std::ranges::find(pieces, *name, &ElementPiece::name) != pieces.end())
      return Failure(fmt::format("elements.json: piece {} listed twice", *name));
    auto kind = kind_of(object, *name, eyes);
    if (!kind) return Failure(kind.error());
    ElementPiece piece;
    piece.info.kind = *kind;
    piece.info.tris = budget(member(object, "tris"));
    if (const json::Value* pivot = member(object, "pivot")) piece.info.pivot = read_vec3(*pivot);
    piece.info.pitch = pitch_of(member(object, "pitch"));
    if (piece.info.kind == Kind::Chain && !piece.info.pitch)
      return Failure(fmt::format("elements.json: chain {} needs a pitch", *name));
    // Shared behaviours go in first so the piece's own entries can overwrite them.
    add_behaviours(piece.behaviours, shared);
    add_behaviours(piece.behaviours, member(object, "behaviours"));
    const json::String* file = text_of(object, "file");
    piece.file = file != nullptr ? std::string(file->view()) : fmt::format("{}.glb", *name);
    // Moved only now, because the messages and the file fallback above still read the name.
    piece.name = std::move(*name);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace render::cine::elements
