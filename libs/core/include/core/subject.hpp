#pragma once
// The stage's subject slot: which model element stands for the person on
// stage, the scene with another subject swapped into it, and the face look
// part-way between two looks while the stage eases from one to the next.
// Pure functions: nothing is kept between calls.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/face_look.hpp"
#include "core/model.hpp"
#include "core/scene.hpp"
#include "json/value.hpp"

namespace core::subject {

// The element index of the first model with a face look, else of the first
// model; none when the scene has no model element.
std::optional<std::size_t> slot(const scene::Scene& scene);

// "back", "base" and "face" (exactly) name the scene's own model.
bool is_base(std::string_view id);

// The scene with subject `id` in its slot: an unchanged copy for a base id;
// none when the scene has no slot or no subject of that id; the face error
// of `model_of` otherwise. `scene` is never changed.
std::expected<std::optional<scene::Scene>, std::string> scene_with(const scene::Scene& scene, std::string_view id);

// The model filling the slot for `subject`: its file, placement, clip, skin
// and animation, with its face overrides merged into the model's face look
// at every depth. Fails with "subject {id}: face: {reader's message}" when
// the merged look does not read back.
std::expected<scene::Model, std::string> model_of(const scene::Model& model, const scene::Subject& subject);

// The look `t` (held to 0..1) of the way from `from` to `to`: floats blend,
// everything else takes the nearer look's value.
scene::FaceLook ease_face(const scene::FaceLook& from, const scene::FaceLook& to, float t);

// Merges `patch` into `target`: objects key by key at every depth (patch
// keys in ascending byte order, missing entries created as null); anything
// else, arrays and null included, replaces the target whole.
void merge_json(json::Value& target, const json::Value& patch);

// `a` blended toward `b` by `t`: numbers blend in 64-bit floats when one of
// them is a float (an infinite or NaN result keeps `b`), integers never;
// equal-length arrays item by item; objects over the nearer object's keys.
// Anything else is the nearer value (a below 0.5, else b, NaN included).
// Objects of the result have their keys in ascending byte order.
json::Value blend_json(const json::Value& a, const json::Value& b, double t);

}  // namespace core::subject
