/*
 * Picks the one model element of a scene that stands for its subject and builds variants in which
 * another subject takes its place. scene_with finds the element through slot, fills it through
 * model_of and puts it into a copy of the scene, so the input stays as it was. Face overrides are
 * merged as value trees and read back into a record, and ease_face blends two looks the same way.
 * Both therefore depend on the face look surviving the trip to a tree and back.
 */
#include "core/subject.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

namespace core::subject {

// The first model with a face wins even when a plain model comes earlier: with a plain model at 1
// and one with a face at 4, the result is 4. Without any face it is the first model, and without
// models it is empty.
std::optional<std::size_t> slot(const scene::Scene& scene) {
  std::optional<std::size_t> first_model;
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    const auto* model = std::get_if<scene::Model>(&scene.elements[i]);
    if (model == nullptr) continue;
    if (model->face) return i;
    if (!first_model) first_model = i;
  }
  return first_model;
}

bool is_base(std::string_view id) { return id == "back" || id == "base" || id == "face"; }

// An empty result means there is no model to replace or no subject with this id; an error means
// the subject was found but its face could not be read. The base ids are tested first, so a
// subject that uses one of them is not reached.
std::expected<std::optional<scene::Scene>, std::string> scene_with(const scene::Scene& scene, std::string_view id) {
  const auto index = slot(scene);
  if (!index) return std::nullopt;
  if (is_base(id)) return scene;
  const auto subject = std::ranges::find(scene.subjects, id, &scene::Subject::id);
  if (subject == scene.subjects.end()) return std::nullopt;
  auto model = model_of(std::get<scene::Model>(scene.elements[*index]), *subject);
  if (!model) return std::unexpected(std::move(model.error()));
  scene::Scene variant = scene;
  variant.elements[*index] = std::move(*model);
  return variant;
}

namespace {

std::expected<std::optional<scene::FaceLook>, std::string> merged_face(const scene::Model& model,
                                                                      const scene::Subject& subject) {
  // Without overrides the model's face passes through untouched, including the case of no face at
  // all. With overrides but no face, the merge starts from an empty object.
  if (subject.face.empty()) return model.face;
  json::Value look = model.face ? scene::face_look_to_value(*model.face) : json::Value(json::Object(json::KeyOrder::Ascending));
  merge_json(look, json::Value(subject.face));
  auto read = scene::face_look_from_value(look);
  if (!read) return std::unexpected(fmt::format("subject {}: face: {}", subject.id, read.error().message));
  return std::move(*read);
}

}  // namespace

// Starts from a copy, so whatever is not assigned below stays the model's. Only the transform
// falls back to the model; clip, skin and anim come from the subject even when it leaves them
// unset.
std::expected<scene::Model, std::string> model_of(const scene::Model& model, const scene::Subject& subject) {
  auto face = merged_face(model, subject);
  if (!face) return std::unexpected(std::move(face.error()));
  scene::Model filled = model;
  filled.src = subject.src;
  filled.transform = subject.transform.value_or(model.transform);
  filled.clip = subject.clip;
  filled.clip_beats = subject.clip_beats;
  filled.clip_speed = 1.0f;
  filled.skin = subject.skin;
  filled.anim = subject.anim;
  filled.role.reset();
  filled.face = std::move(*face);
  return filled;
}

scene::FaceLook ease_face(const scene::FaceLook& from, const scene::FaceLook& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const json::Value blended =
      blend_json(scene::face_look_to_value(from), scene::face_look_to_value(to), static_cast<double>(t));
  auto read = scene::face_look_from_value(blended);
  if (read) return std::move(*read);
  // A blend that does not read back as a face look falls back to the nearer end, with t = 0.5
  // already giving the target.
  return t < 0.5f ? from : to;
}

}  // namespace core::subject
