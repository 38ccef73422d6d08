/*
 * Turns the text of an elements manifest into a list of pieces with file, kind, axis and
 * behaviours. The parsed document is walked entry by entry, and small helpers read optional
 * numbers, axes and kinds. Structural errors, such as a missing name or an unknown kind, refuse
 * the whole manifest, while a malformed optional field is dropped or replaced by its default.
 */
#include "render/elements_manifest.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "json/parse.hpp"
#include "json_number.hpp"

namespace render::visuals::elements {
namespace {

// Missing and non-numeric values both come back empty, so callers need no null check of their own.
std::optional<float> number(const json::Value* value) {
  const auto read = value == nullptr ? std::nullopt : json_number(*value);
  if (!read) return std::nullopt;
  return static_cast<float>(*read);
}

std::optional<std::array<float, 3>> axis(const json::Value* value) {
  const json::Array* items = value == nullptr ? nullptr : value->if_array();
  // An axis is all or nothing: two numbers, or three with one of them a string, give no axis.
  if (items == nullptr || items->size() != 3) return std::nullopt;
  std::array<float, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto component = number(&(*items)[i]);
    if (!component) return std::nullopt;
    out[i] = *component;
  }
  return out;
}

std::expected<ElementKind, std::string> kind_of(const json::Object& piece, const std::string& name) {
  const json::Value* value = piece.find("kind");
  const json::String* text = value == nullptr ? nullptr : value->if_string();
  // A missing or non-string kind counts as fly, but a string that matches no name is an error.
  const std::string kind = text != nullptr ? *text : "fly";
  if (kind == "fly" || kind == "float" || kind == "shield") return ElementKind::Free;
  if (kind == "attach") return ElementKind::Attached;
  if (kind == "chain") return ElementKind::Chain;
  return std::unexpected(fmt::format("elements.json: piece {}: unknown kind {}", name, kind));
}

}  // namespace

std::expected<std::vector<ElementPiece>, std::string> read_elements_manifest(std::string_view text,
                                                                             std::span<const std::string> eyes) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(fmt::format("elements.json: {}", document.error().message));
  const json::Value* list = &*document;
  // The list may be the document itself or the pieces member of a top-level object. An object
  // without that member leaves list null and is refused below.
  if (const json::Object* top = document->if_object()) list = top->find("pieces");
  const json::Array* entries = list == nullptr ? nullptr : list->if_array();
  if (entries == nullptr) return std::unexpected("elements.json: expected a list of pieces");
  std::vector<ElementPiece> pieces;
  for (const json::Value& entry : *entries) {
    const json::Object* object = entry.if_object();
    const json::Value* name_value = object == nullptr ? nullptr : object->find("name");
    const json::String* name = name_value == nullptr ? nullptr : name_value->if_string();
    if (name == nullptr) return std::unexpected("elements.json: a piece has no name");
    // Names must be unique within a manifest, since they are what callers select pieces by.
    if (std::ranges::find(pieces, name->view(), &ElementPiece::name) != pieces.end()) {
      return std::unexpected(fmt::format("elements.json: piece {} listed twice", *name));
    }
    // The file defaults to the name, so horn becomes horn.glb unless a string file member replaces
    // it.
    ElementPiece piece{*name, fmt::format("{}.glb", *name), {}, {}};
    if (const json::Value* file = object->find("file"); file != nullptr && file->if_string() != nullptr) {
      piece.file = *file->if_string();
    }
    if (const json::Value* behaviours = object->find("behaviours"); behaviours != nullptr) {
      if (const json::Object* members = behaviours->if_object()) {
        // If a key is repeated, the later value wins.
        for (const json::Member& member : *members) piece.behaviours.insert_or_assign(member.key, member.value);
      }
    }
    auto kind = kind_of(*object, *name);
    if (!kind) return std::unexpected(kind.error());
    piece.info.kind = *kind;
    piece.info.axis = axis(object->find("axis"));
    if (piece.info.kind == ElementKind::Chain) {
      piece.info.number = number(object->find("pitch"));
      if (!piece.info.number) return std::unexpected(fmt::format("elements.json: chain {} needs a pitch", *name));
    }
    // The eye list overrides the declared kind, but only after it was checked: a chain listed as
    // an eye still needs its pitch.
    if (std::ranges::find(eyes, name->view()) != eyes.end()) piece.info.kind = ElementKind::Eye;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace render::visuals::elements
